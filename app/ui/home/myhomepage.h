// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "home/myhomepagestate.h"

#include <QWidget>

namespace nubeska {

/// The home page: its title and its one state, which lives as long as the window.
class MyHomePage : public QWidget
{
    Q_OBJECT
public:
    MyHomePage(QString title, HomeServices services, QWidget *parent = nullptr);

    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] MyHomePageState *state() const { return m_state; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_title;
    MyHomePageState *m_state;
};

} // namespace nubeska
