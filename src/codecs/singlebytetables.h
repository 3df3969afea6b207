// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Quorvel Software
#pragma once

#include <array>

// The upper half of a single-byte legacy encoding as Python's codec of the same name reads it:
// the code unit of each byte 80-FF, U+FFFD where the codec leaves the byte undefined. Bytes 00-7F
// are ASCII in all of them.
struct SingleByteTable
{
    const char *id;
    std::array<char16_t, 128> high;
};

const std::array<SingleByteTable, 31> &single_byte_tables();
