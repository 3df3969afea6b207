// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#include "dialoganswerer.h"
#include "testenv.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Runs the dialog answerer against real Qt dialogs and message boxes. The tests queue answers
// first and then enter a blocking call such as exec(), whose event loop lets the answerer poll,
// press and close. Afterwards they compare what the dialog returned with what the answerer
// recorded as seen or as a problem. An answerer that goes with problems left fails the test, so
// tests that provoke some call clear() at the end.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

// Qt Test runs the private slots as tests; the one ending in _data supplies the rows for the slot
// of the same name without that ending.
class TestDialogAnswerer : public QObject
{
    Q_OBJECT

private slots:
    void file_dialog_hands_back_the_chosen_path_data();
    void file_dialog_hands_back_the_chosen_path();
    void several_files_in_their_order();
    void box_opened_by_the_pressed_button_is_answered();
    void preparation_may_wait_while_the_box_stays_open();
    void pressed_button_may_work_a_while_before_the_dialog_closes();
    void unexpected_and_stuck_dialogs_are_closed_and_named();
    void progress_dialog_is_pressed_only_when_asked();
};

// The rows vary what could make the dialog return another path: a name field that holds the focus,
// and a different file already selected in the list.
void TestDialogAnswerer::file_dialog_hands_back_the_chosen_path_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("name_field_focused");
    QTest::addColumn<bool>("other_file_selected");
    QTest::newRow("save, quiet dialog") << true << false << false;
    QTest::newRow("save, name field has the focus") << true << true << false;
    QTest::newRow("open, the loaded folder selected another file") << false << false << true;
    QTest::newRow("open, focus and a selection of another file") << false << true << true;
}

// The states that a real dialog reaches on its own, sooner or later depending on the machine,
// are brought about first; whatever they are, the dialog must hand back the chosen path.
void TestDialogAnswerer::file_dialog_hands_back_the_chosen_path()
{
    QFETCH(bool, save);
    QFETCH(bool, name_field_focused);
    QFETCH(bool, other_file_selected);
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("chosen.txt"));
    const QString other = dir.filePath(QStringLiteral("Untitled.txt"));
    touch(chosen);
    touch(other);

    QFileDialog dialog(nullptr, QStringLiteral("Pick"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The chosen file exists, so accepting a save would otherwise open a replace question, for
    // which no answer is queued.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    auto *model = dialog.findChild<QFileSystemModel *>();
    QVERIFY(model);
    // Set up before selectFile() and show() lead the dialog to the folder, so that the load signal
    // cannot be missed.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.setWindowModality(Qt::ApplicationModal);
    // Starts on the wrong file: a dialog that merely kept its state would hand back Untitled.txt
    // and fail the comparison.
    dialog.selectFile(other);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_VERIFY(!loaded.isEmpty());
    if (other_file_selected) {
        auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
        QVERIFY(view);
        const QModelIndex index = model->index(other);
        QVERIFY(index.isValid());
        // Clearing and selecting again once the model knows the file puts the selection in the
        // list itself, as a finished folder load would.
        view->selectionModel()->clear();
        dialog.selectFile(other);
        QTRY_COMPARE(dialog.selectedFiles(), QStringList{other});
    }
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    // Qt's selectFile() does not rewrite the name field while it has the focus in a visible
    // dialog, so this state can keep the old name there.
    if (name_field_focused) {
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
    }

    // Made after the waits above: they run the event loop, and a poll during them would find this
    // modal dialog with no answer queued and close it.
    DialogAnswerer answerer;
    answerer.answer_file(chosen);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedFiles(), QStringList{chosen});
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join(u'\n')));
}

void TestDialogAnswerer::several_files_in_their_order()
{
    QTemporaryDir dir;
    // Neither ascending nor descending, so a dialog that sorted its files would return a, b, c and
    // fail.
    const QStringList names{
        QStringLiteral("c.txt"), QStringLiteral("a.txt"), QStringLiteral("b.txt")};
    for (const QString &name : names)
        touch(dir.filePath(name));
    DialogAnswerer answerer;
    answerer.answer_files(dir.path(), names);
    const QStringList files
        = QFileDialog::getOpenFileNames(nullptr, QStringLiteral("Open"), dir.path());
    QCOMPARE(files,
             QStringList({dir.filePath(names[0]), dir.filePath(names[1]), dir.filePath(names[2])}));
}

void TestDialogAnswerer::box_opened_by_the_pressed_button_is_answered()
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Outer"));
    auto *go = new QPushButton(QStringLiteral("Go"), &dialog);
    (new QVBoxLayout(&dialog))->addWidget(go);
    QString inner_answer;
    // The inner question blocks inside the click handler, so the press of "Go" has not returned
    // when "Yes" is needed. An answerer that waited for its press to finish before polling again
    // would hang here.
    connect(go, &QPushButton::clicked, &dialog, [&] {
        const auto pressed
            = QMessageBox::question(&dialog, QStringLiteral("Inner"), QStringLiteral("Sure?"));
        inner_answer = pressed == QMessageBox::Yes ? QStringLiteral("Yes") : QStringLiteral("No");
        dialog.accept();
    });
    DialogAnswerer answerer;
    // Queue order follows the order of appearance: the outer dialog takes "Go", then the inner box
    // takes "Yes".
    answerer.answer(QStringLiteral("Go"));
    answerer.answer(QStringLiteral("Yes"));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(inner_answer, QStringLiteral("Yes"));
    QCOMPARE(answerer.seen().size(), qsizetype(2));
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Outer"));
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Inner"));
    QCOMPARE(answerer.seen().at(1).pressed, QStringLiteral("Yes"));
    QVERIFY(answerer.problems().isEmpty());
}

// The poll goes on while a preparation waits; the box it prepares is not taken for a new one.
void TestDialogAnswerer::preparation_may_wait_while_the_box_stays_open()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Waiting"), QStringLiteral("..."));
    QTimer later;
    later.setSingleShot(true);
    later.setInterval(100); // several polls of the answerer
    QSignalSpy fired(&later, &QTimer::timeout);
    DialogAnswerer answerer;
    // The wait runs a nested event loop inside the preparation, so polls see the box while its
    // answer is taken but its button is not yet pressed.
    answerer.answer(QStringLiteral("OK"), [&](QWidget *) {
        later.start();
        QVERIFY(fired.wait());
    });
    box.exec();
    QCOMPARE(fired.size(), 1);
    // One sighting shows that those polls did not record the same box again.
    QCOMPARE(answerer.seen().size(), qsizetype(1));
    QCOMPARE(answerer.last().pressed, QStringLiteral("OK"));
    QVERIFY(answerer.problems().isEmpty());
}

// The work of a pressed button runs the event loop for several polls (a long command under its
// progress dialog), then closes the dialog: the dialog was not stuck.
void TestDialogAnswerer::pressed_button_may_work_a_while_before_the_dialog_closes()
{
    QDialog dialog;
    auto *go = new QPushButton(QStringLiteral("Go"), &dialog);
    (new QVBoxLayout(&dialog))->addWidget(go);
    QTimer later;
    later.setSingleShot(true);
    later.setInterval(100); // several polls of the answerer
    QSignalSpy fired(&later, &QTimer::timeout);
    // Here the wait sits inside the click itself: the dialog stays open for about 100 ms after the
    // press and closes when accept() is reached.
    connect(go, &QPushButton::clicked, &dialog, [&] {
        later.start();
        QVERIFY(fired.wait());
        dialog.accept();
    });
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("Go"));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(fired.size(), 1);
    QCOMPARE(answerer.last().pressed, QStringLiteral("Go"));
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems().join(u'\n')));
}

// Neither hangs: a box nobody expected is closed at once, and so is a file dialog that stays
// open after its answer (it refused the name with a box of its own). Both are named.
void TestDialogAnswerer::unexpected_and_stuck_dialogs_are_closed_and_named()
{
    QTemporaryDir dir;
    DialogAnswerer answerer;
    // With no answer queued, this blocking call returns because the answerer closes the box.
    QMessageBox::question(nullptr, QStringLiteral("Nobody Asked"), QStringLiteral("Well?"));
    QCOMPARE(answerer.problems().size(), qsizetype(1));
    QVERIFY(answerer.problems().first().contains(QStringLiteral("\"Nobody Asked\"")));

    // Drops the first surprise, so the checks below see the file dialog's problems alone.
    answerer.clear();
    // The file is never created, so the dialog refuses to open it and stays up after its answer.
    // Once closed by the answerer it returns an empty path.
    answerer.answer_file(dir.filePath(QStringLiteral("missing.txt")));
    QCOMPARE(QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open Missing"), dir.path()),
             QString());
    const QString problems = answerer.problems().join(u'\n');
    // Matched in parts, since the text in the parentheses comes from the dialog's own labels.
    QVERIFY2(problems.contains(QStringLiteral("\"Open Missing\" (")), qPrintable(problems));
    QVERIFY2(problems.contains(QStringLiteral("still open after its answer")),
             qPrintable(problems));

    answerer.clear();
    answerer.answer(QStringLiteral("Never Used"));
    QCOMPARE(answerer.problems(),
             QStringList{QStringLiteral(
                 "the answer \"Never Used\" was never given: no dialog came for it")});
    // Without this the unused answer would be reported again when the answerer goes, and fail the
    // test.
    answerer.clear();
}

// Whether a progress dialog shows at all depends on the machine's speed: without an answer for
// it, it is left alone, and the answers queued for the boxes are kept for them.
void TestDialogAnswerer::progress_dialog_is_pressed_only_when_asked()
{
    DialogAnswerer answerer;
    answerer.answer(QStringLiteral("Yes"));
    // The value is never advanced towards 100, so the dialog does not finish and hide by itself.
    QProgressDialog progress(QStringLiteral("Working"), QStringLiteral("Cancel"), 0, 100);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.show();
    QVERIFY(QTest::qWaitForWindowExposed(&progress));
    // Makes sure that the progress dialog is the active modal widget, the one a poll would look
    // at, before a box comes up over it.
    QTRY_COMPARE(QApplication::activeModalWidget(), &progress);
    // "Yes" was queued before the progress dialog appeared, yet must still be there for this box.
    QCOMPARE(
        QMessageBox::question(&progress, QStringLiteral("Meanwhile"), QStringLiteral("Go on?")),
        QMessageBox::Yes);
    QVERIFY(progress.isVisible());
    QVERIFY(!progress.wasCanceled());
    // The one sighting is the question; a progress dialog left alone is not recorded either.
    QCOMPARE(answerer.seen().size(), qsizetype(1));

    answerer.answer_progress(QStringLiteral("Cancel"));
    // The progress dialog has no exec() of its own here; this retry loop runs the events that let
    // the answerer press "Cancel".
    QTRY_VERIFY(progress.wasCanceled());
    QCOMPARE(answerer.last().class_name, QStringLiteral("QProgressDialog"));
    QCOMPARE(answerer.last().pressed, QStringLiteral("Cancel"));
    QVERIFY(answerer.problems().isEmpty());

    // The reverse case: a progress answer heads the queue when an ordinary box arrives. The box is
    // closed as unexpected and the answer stays unused, which makes two problems, the box listed
    // first.
    answerer.answer_progress(QStringLiteral("Cancel"));
    QMessageBox::question(nullptr, QStringLiteral("Not Progress"), QStringLiteral("Well?"));
    QCOMPARE(answerer.problems().size(), qsizetype(2));
    QVERIFY(answerer.problems().first().contains(
        QStringLiteral("\"Not Progress\" (Well?) was not expected: a progress dialog was to be "
                       "answered first")));
    answerer.clear();
}

// The macro turns native dialogs off, so file dialogs are built from Qt widgets and children such
// as "fileNameEdit" can be found.
VEXLIN_TEST_MAIN(TestDialogAnswerer)
#include "tst_dialoganswerer.moc"
