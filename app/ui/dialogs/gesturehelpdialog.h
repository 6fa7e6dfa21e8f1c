// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

namespace toolkit {
class ModalDialog;
} // namespace toolkit

namespace nubeska {

/// The gesture help: the information picture, the heading, the five gesture lines and "OK", in
/// one column that does not scroll.
class GestureHelpDialog
{
public:
    static toolkit::ModalDialog *open(QWidget *window);
};

} // namespace nubeska
