// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/linkline.h"

#include "toolkit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace nubeska {

namespace {

/// `address` with a break allowed (a zero-width space) after each of its separators, so a
/// long address wraps there in a narrow window instead of running past the edge.
QString breakable(const QString &address)
{
    QString shown;
    for (const QChar c : address) {
        shown += c;
        if (c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('@') ||
            c == QLatin1Char('?') || c == QLatin1Char('&'))
            shown += QChar(0x200B);
    }
    return shown;
}

} // namespace

LinkLine::LinkLine(const QString &label, const QString &address, std::function<void()> onTap,
                   QWidget *parent)
    : QWidget(parent)
    , m_address(new QLabel(breakable(address), this))
    , m_onTap(std::move(onTap))
{
    auto *prefix = new QLabel(label, this);
    prefix->setObjectName(QStringLiteral("linkLabel"));
    // Only colours and the underline are set: the font is the plain text default.
    QPalette black = prefix->palette();
    black.setColor(QPalette::WindowText, toolkit::theme::black);
    prefix->setPalette(black);
    prefix->setTextFormat(Qt::PlainText);

    m_address->setObjectName(QStringLiteral("linkAddress"));
    m_address->setTextFormat(Qt::PlainText);
    m_address->setWordWrap(true);
    m_address->setAccessibleName(address);
    QPalette blue = m_address->palette();
    blue.setColor(QPalette::WindowText, toolkit::theme::blue);
    m_address->setPalette(blue);
    QFont underlined = m_address->font();
    underlined.setUnderline(true);
    m_address->setFont(underlined);
    m_address->setCursor(Qt::PointingHandCursor);
    m_address->setFocusPolicy(Qt::TabFocus);
    // The keyboard's place shows as a ring; the transparent one keeps the text where it is.
    m_address->setStyleSheet(
        QStringLiteral("QLabel { border: 2px solid transparent; border-radius: 3px; }"
                       " QLabel:focus { border-color: %1; }")
            .arg(toolkit::theme::blue.name()));
    m_address->installEventFilter(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(prefix, 0, Qt::AlignTop);
    row->addWidget(m_address, 1);
}

bool LinkLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_address) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton &&
                m_address->rect().contains(mouse->position().toPoint()) && m_onTap) {
                m_onTap();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_onTap) {
                m_onTap();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace nubeska
