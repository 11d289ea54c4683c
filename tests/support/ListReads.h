#pragma once

// Waiting for a list to have read its folder: a folder on a slow volume is read beside the
// window, and the list ends the read later than the call that asked for it.

#include "platform/controls/TDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"

#include <QTest>

namespace ListReads {

// True once `list` reads nothing more (its names and its change event are then in), false
// when it still reads after `timeoutMs`.
template<class List> bool waitForRead(const List &list, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&list] { return list.readState() == List::ReadState::Idle; }, timeoutMs);
}

} // namespace ListReads
