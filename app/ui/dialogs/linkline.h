// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace nubeska {

/// One line of two runs: a label in black, then an address in blue, underlined, with the hand
/// pointer; a click on the address (or Enter while it has the focus) calls `onTap`.
class LinkLine : public QWidget
{
    Q_OBJECT
public:
    LinkLine(const QString &label, const QString &address, std::function<void()> onTap,
             QWidget *parent = nullptr);

    /// The address run. Its text may hold zero-width spaces, where it can wrap; the address
    /// itself is its accessible name.
    [[nodiscard]] QLabel *address() const { return m_address; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_address;
    std::function<void()> m_onTap;
};

} // namespace nubeska
