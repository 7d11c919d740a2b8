#pragma once

// What the recall safe window's tests share (recallwindowfixture.h), for its window.

#include "recallwindowfixture.h"

#include <recallsafeaddon.h>
#include <recallsafeieditorextensions.h>

namespace RecallSafeTest {

using namespace RecallTest;
using Fixture = TWindowFixture<RecallSafeIEditorExtensions>;

} // namespace RecallSafeTest
