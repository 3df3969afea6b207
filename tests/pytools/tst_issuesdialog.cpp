// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "pytools/issuesdialog.h"
#include "testenv.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// Checks the issues dialog against one fixed list of three issues: its appearance, what it puts on
// the clipboard and where it asks the editor to go. The tests build their own dialog from
// _three(), connect a Recorder through _attach() where callbacks matter, and act by direct calls
// or by simulated keys and mouse. They then compare the clipboard, the recorded calls and the
// dialog's result. The clipboard is shared by the whole process, so init() resets it before each
// test.
class TestIssuesDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void layout();
    void copy_all();
    void copy_selected_data();
    void copy_selected();
    void copy_key_copies_selection();
    void go_to_data();
    void go_to();
    void double_click_goes_to_row();

private:
    // Keeps each callback's values in call order, so a test sees missing and repeated calls as
    // well as wrong values. The callbacks hold it by reference, so it must exist for as long as
    // they can be called.
    struct Recorder
    {
        QStringList statuses;
        QList<int> timeouts;
        QList<QPair<int, int>> gotos;
    };
    void _attach(IssuesDialog &dialog, Recorder &recorder);
};

namespace {
// A text that no copy produces. Finding it on the clipboard afterwards proves that nothing was
// copied.
const QString sentinel = QStringLiteral("untouched");

// The second message contains a line break, so the tests show that such a message stays whole in
// the table and on the clipboard.
IssueList _three()
{
    return {{3, 1, QStringLiteral("[ruff:F401] `os` imported but unused")},
            {4, 12, QStringLiteral("[pyright:error] two\n  lines")},
            {10, 2, QStringLiteral("[ruff:E501] long")}};
}

// Select without Clear adds each row to those already selected, so the order of the list becomes
// the order of selection. The current row is left alone, which go_to() depends on.
void _select_rows(QTableWidget *table, const QList<int> &rows)
{
    for (int row : rows) {
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}
} // namespace

// Qt Test calls this before each test function and also before each data row, so no row sees what
// an earlier one copied.
void TestIssuesDialog::init()
{
    QApplication::clipboard()->setText(sentinel);
}

void TestIssuesDialog::_attach(IssuesDialog &dialog, Recorder &recorder)
{
    dialog.on_status = [&recorder](const QString &text, int timeout_ms) {
        recorder.statuses.append(text);
        recorder.timeouts.append(timeout_ms);
    };
    dialog.on_goto = [&recorder](int line, int column) {
        recorder.gotos.append({line, column});
    };
}

void TestIssuesDialog::layout()
{
    IssuesDialog dialog(_three(), QStringLiteral("a.py"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Syntax Issues \u2014 a.py"));
    QCOMPARE(dialog.size(), QSize(780, 480));
    QTableWidget *table = dialog.table();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Line"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Column"));
    QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("Message"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("4"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("12"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("[pyright:error] two\n  lines"));
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(table->alternatingRowColors());
    QVERIFY(table->horizontalHeader()->stretchLastSection());

    // The buttons get their final positions only when the layout is applied on showing; the x()
    // values below would mean nothing before that.
    dialog.show();
    QStringList buttons;
    QList<QPushButton *> found = dialog.findChildren<QPushButton *>();
    // findChildren() follows the object tree, not the screen, so sorting by x gives the order the
    // user sees from left to right.
    std::sort(
        found.begin(), found.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    for (QPushButton *button : found)
        buttons.append(button->text());
    QCOMPARE(buttons,
             (QStringList{QStringLiteral("Copy Selected"),
                          QStringLiteral("Copy All"),
                          QStringLiteral("Go To"),
                          QStringLiteral("Close")}));
    // The stretch pushes Close to the right edge.
    QVERIFY(found.last()->x() > found.at(2)->x() + found.at(2)->width() + 100);

    // Close ends the dialog as rejected, while a jump to an issue ends it as accepted.
    found.last()->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestIssuesDialog::copy_all()
{
    IssuesDialog dialog(_three(), QStringLiteral("a.py"));
    Recorder recorder;
    _attach(dialog, recorder);
    dialog.copy_all();
    const QString text = QApplication::clipboard()->text();
    // Columns are separated by tabs and rows by line breaks, with a header line first and no line
    // break at the end. The message in two lines is copied unchanged, so three rows give five
    // lines of text.
    QCOMPARE(text,
             QStringLiteral("Line\tColumn\tMessage\n3\t1\t[ruff:F401] `os` imported but unused\n"
                            "4\t12\t[pyright:error] two\n  lines\n10\t2\t[ruff:E501] long"));
    QCOMPARE(recorder.statuses, QStringList{QStringLiteral("Copied 3 row(s) to clipboard")});
    QCOMPARE(recorder.timeouts, QList<int>{2500});
}

void TestIssuesDialog::copy_selected_data()
{
    QTest::addColumn<QList<int>>("select");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QStringList>("statuses");

    QTest::newRow("nothing selected: nothing copied, no message")
        << QList<int>{} << sentinel << QStringList();
    QTest::newRow("one row") << QList<int>{2}
                             << QStringLiteral("Line\tColumn\tMessage\n10\t2\t[ruff:E501] long")
                             << QStringList{QStringLiteral("Copied 1 row(s) to clipboard")};
    QTest::newRow("two rows in the selection model's order")
        << QList<int>{2, 0}
        << QStringLiteral("Line\tColumn\tMessage\n10\t2\t[ruff:E501] long\n3\t1\t[ruff:F401] "
                          "`os` imported but unused")
        << QStringList{QStringLiteral("Copied 2 row(s) to clipboard")};
}

void TestIssuesDialog::copy_selected()
{
    QFETCH(QList<int>, select);
    QFETCH(QString, copied);
    QFETCH(QStringList, statuses);

    IssuesDialog dialog(_three(), QStringLiteral("a.py"));
    Recorder recorder;
    _attach(dialog, recorder);
    _select_rows(dialog.table(), select);
    dialog.copy_selected();
    QCOMPARE(QApplication::clipboard()->text(), copied);
    QCOMPARE(recorder.statuses, statuses);
}

void TestIssuesDialog::copy_key_copies_selection()
{
    IssuesDialog dialog(_three(), QStringLiteral("a.py"));
    Recorder recorder;
    _attach(dialog, recorder);
    dialog.show();
    // Key events reach the table only in an active window, and the table also needs the focus.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    _select_rows(dialog.table(), {1});
    dialog.table()->setFocus();
    QTest::keySequence(dialog.table(), QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Line\tColumn\tMessage\n4\t12\t[pyright:error] two\n  lines"));
    QCOMPARE(recorder.statuses, QStringList{QStringLiteral("Copied 1 row(s) to clipboard")});
}

void TestIssuesDialog::go_to_data()
{
    QTest::addColumn<QList<int>>("select");
    QTest::addColumn<int>("current"); // -1: none
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    QTest::newRow("no selection and no current row: line 1, column 1")
        << QList<int>{} << -1 << 1 << 1;
    QTest::newRow("first of the selected rows") << QList<int>{1, 2} << -1 << 4 << 12;
    QTest::newRow("current row when nothing is selected") << QList<int>{} << 2 << 10 << 2;
}

void TestIssuesDialog::go_to()
{
    QFETCH(QList<int>, select);
    QFETCH(int, current);
    QFETCH(int, line);
    QFETCH(int, column);

    IssuesDialog dialog(_three(), QStringLiteral("a.py"));
    Recorder recorder;
    _attach(dialog, recorder);
    // Clears the current index as well as the selection, so the rows with -1 really start without
    // a current row.
    dialog.table()->selectionModel()->clear();
    if (current >= 0) {
        // NoUpdate moves the current index without selecting the row, which is the only way to
        // tell the two cases apart.
        dialog.table()->selectionModel()->setCurrentIndex(
            dialog.table()->model()->index(current, 0), QItemSelectionModel::NoUpdate);
    }
    _select_rows(dialog.table(), select);
    // The dialog has to be visible first; otherwise the later check that it is hidden would prove
    // nothing.
    dialog.show();
    dialog.go_to();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    // Comparing the whole list also shows that the callback ran exactly once.
    QCOMPARE(recorder.gotos, (QList<QPair<int, int>>{{line, column}}));
}

void TestIssuesDialog::double_click_goes_to_row()
{
    IssuesDialog dialog(_three(), QStringLiteral("a.py"));
    Recorder recorder;
    _attach(dialog, recorder);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget *table = dialog.table();
    // visualItemRect() gives viewport coordinates, so the mouse events go to the viewport and not
    // to the table itself.
    const QRect cell = table->visualItemRect(table->item(2, 2));
    // A plain click comes before a real double click too. The single recorded jump shows that one
    // of the two events triggers it, not both.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(recorder.gotos, (QList<QPair<int, int>>{{10, 2}}));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

VEXLIN_TEST_MAIN(TestIssuesDialog)
#include "tst_issuesdialog.moc"
