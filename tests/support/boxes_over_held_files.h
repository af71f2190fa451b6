#pragma once
// Nothing waits on the person while a file is held: every message box a test
// saw came up while the program held no read or transaction on any file.
#include "platform/forms/desktop.h"

#include <gtest/gtest.h>

namespace testsupport {

inline void ExpectNoBoxOverAHeldFile(const forms::RecordingDesktop& desk)
{
    for (const forms::MessageBoxCall& box : desk.messages)
        EXPECT_TRUE(box.heldFiles.isEmpty())
            << '"' << box.text.toStdString() << "\" shown while holding " << box.heldFiles.join(' ').toStdString();
}

} // namespace testsupport
