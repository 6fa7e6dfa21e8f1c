// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "home/myhomepage.h"

namespace nubeska {

MyHomePage::MyHomePage(QString title, HomeServices services, QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_state(new MyHomePageState(std::move(services), this))
{
    m_state->initState();
}

void MyHomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The state widget is in no layout, so without this call it would keep its old size when the
    // page is resized.
    m_state->setGeometry(rect());
}

} // namespace nubeska
