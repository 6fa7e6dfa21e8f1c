// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "forecast/failurenotice.h"

#include "core/chartfreshness.h"
#include "toolkit/materialicon.h"
#include "toolkit/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace nubeska {

// Builds a failure message with a retry button in one of two layouts, chosen once at construction.
// The caption is a centred column whose words are set here; the strip is a row with its own icon,
// and its label stays empty until setText is called. Both install a layout, which heightForWidth
// relies on to measure the wrapped text, and only the strip paints a background.
FailureNotice::FailureNotice(Form form, std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
    , m_form(form)
    , m_label(new QLabel(this))
    , m_button(new QPushButton(chartfreshness::retryLabel, this))
{
    m_label->setObjectName(QStringLiteral("failureText"));
    m_label->setWordWrap(true);
    m_button->setObjectName(QStringLiteral("retryButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    // An empty callback is allowed: the click then does nothing, whereas calling an empty
    // std::function would throw.
    connect(m_button, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });

    if (form == Form::Caption) {
        setObjectName(QStringLiteral("failureCaption"));
        m_label->setText(chartfreshness::failureText);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: 500;"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 0, 16, 0);
        column->setSpacing(16);
        column->addWidget(m_label);
        column->addWidget(m_button, 0, Qt::AlignHCenter);
        return;
    }

    setObjectName(QStringLiteral("storedChartStrip"));
    m_label->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px;").arg(toolkit::theme::onInverseSurface.name()));
    auto *icon =
        new toolkit::IconView({QStringLiteral("error_outline"), 28, toolkit::theme::red}, this);
    icon->setObjectName(QStringLiteral("stripErrorIcon"));
    icon->setAccessibleName(QStringLiteral("Ошибка"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, floatingButtonsRoom, 8);
    row->setSpacing(12);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 1);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
}

void FailureNotice::setText(const QString &text)
{
    m_label->setText(text);
    m_label->setAccessibleName(text);
    // The new words may wrap onto a different number of lines, so the height needed at the same
    // width can change.
    updateGeometry();
}

QString FailureNotice::text() const
{
    return m_label->text();
}

int FailureNotice::heightForWidth(int width) const
{
    // The total includes the layout's margins: a caption 360 wide leaves 360 - 16 - 16 = 328 for
    // its label to wrap in.
    return layout()->totalHeightForWidth(width);
}

void FailureNotice::paintEvent(QPaintEvent *)
{
    // The caption fills nothing, so whatever lies behind it stays visible.
    if (m_form != Form::Strip)
        return;
    // Nearly opaque, so the words stand out on any part of the chart.
    QPainter painter(this);
    QColor fill = toolkit::theme::inverseSurface;
    fill.setAlpha(235);
    painter.fillRect(rect(), fill);
}

} // namespace nubeska
