// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace nubeska {

/// What the failure layout says, with the button that tries again. Two forms: the words under
/// the large error icon when no chart is kept (`Caption`), and a strip over the top of a stored
/// chart (`Strip`) with an error icon of its own and the notice of which forecast is shown.
class FailureNotice : public QWidget
{
    Q_OBJECT
public:
    enum class Form
    {
        Caption,
        Strip
    };

    /// Room kept free at the strip's right end for the floating buttons over it.
    static constexpr int floatingButtonsRoom = 64;

    FailureNotice(Form form, std::function<void()> retry, QWidget *parent = nullptr);

    void setText(const QString &text);
    [[nodiscard]] QString text() const;
    [[nodiscard]] QPushButton *retryButton() const { return m_button; }

    /// The height the notice needs at `width`.
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Form m_form;
    QLabel *m_label;
    QPushButton *m_button;
};

} // namespace nubeska
