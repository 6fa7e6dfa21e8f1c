// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Built only by the test "lower_room_cannot_include_a_higher_one": a file of the dialogs room
// that reaches up into the home screen. The build must refuse it.
#include "home/myhomepagestate.h"
