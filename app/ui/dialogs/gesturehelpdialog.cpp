// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/gesturehelpdialog.h"

#include "base/accessibility.h"
#include "base/keytable.h"
#include "base/screenvalues.h"
#include "quick_text.h"
#include "toolkit/modaldialog.h"
#include "toolkit/scrollview.h"
#include "toolkit/stretchedpicture.h"
#include "toolkit/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubeska {

// Builds the gesture help from top to bottom as one column and shows it over `window` in a modal
// dialog, which is returned already open. The picture, heading and gesture lines come from fixed
// text here, while the key table below them is generated from keyboardHelp(), so a change to that
// list shows up without an edit in this function. The finished column goes into a scroll view,
// which becomes the dialog's content before the dialog opens. No state is kept between calls: each
// call makes a new dialog and new widgets.
toolkit::ModalDialog *GestureHelpDialog::open(QWidget *window)
{
    auto *dialog = new toolkit::ModalDialog(window);
    dialog->setObjectName(QStringLiteral("gestureHelpDialog"));
    dialog->setAccessibleName(QStringLiteral("Справка по жестам"));
    dialog->setShape(dlgShape);

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("gestureHelpContent"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    // With no spacing of its own, the layout leaves exactly the gaps added by addSpacing(): 20
    // above the picture, 5 between it and the heading.
    layout->setSpacing(0);

    layout->addSpacing(20);
    auto *picture =
        new toolkit::StretchedPicture(QImage(QStringLiteral(":/assets/images/info.png")), column);
    picture->setObjectName(QStringLiteral("infoPicture"));
    picture->setFixedSize(64, 64);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addSpacing(5);
    auto *heading = new quick_text::QuickText(QStringLiteral("СПРАВКА ПО ЖЕСТАМ"), column);
    heading->setObjectName(QStringLiteral("gestureHeading"));
    accessibility::setRole(heading, QAccessible::Heading);
    heading->setAccessibleName(heading->plainText());
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading, 0, Qt::AlignHCenter);

    // Each line with the gap above it.
    const std::pair<int, QString> lines[] = {
        {20, QStringLiteral("**Двойной тап по прогнозу** - убрать/показать легенду")},
        {15, QStringLiteral("**Свайп вниз двумя пальцами** - обновить прогноз погоды")},
        {15, QStringLiteral("**Свайп влево** - предыдущий город из списка избранных")},
        {5, QStringLiteral("**Свайп вправо** - следующий город из списка избранных")},
        {15, QStringLiteral("**Щипок двумя пальцами** - увеличить/уменьшить график прогноза "
                            "погоды")},
    };
    // The gap goes in before its line, so the fourth line, with 5, sits close under the third and
    // the two swipes read as a pair, while the others stand 15 or 20 apart.
    for (const auto &[gap, text] : lines) {
        layout->addSpacing(gap);
        auto *line = new quick_text::QuickText(text, column);
        line->setObjectName(QStringLiteral("gestureLine"));
        // Read as the text it is: drawn by itself, it tells assistive technology nothing.
        accessibility::setRole(line, QAccessible::StaticText);
        // The name is taken from the widget and not from `text`, which still holds the ** marks.
        line->setAccessibleName(line->plainText());
        layout->addWidget(line);
    }
    // The keyboard equivalents, apart from the gestures and smaller.
    layout->addSpacing(15);
    QString rows;
    // Keys and actions are escaped because the label reads the result as HTML, where a key such as
    // "<" would start a tag. Both values go into one arg() call, which fills the places in a
    // single pass, so a "%2" inside a key text stays as it is.
    for (const KeyHelp &line : keyboardHelp()) {
        rows +=
            QStringLiteral("<tr><td style=\"padding-right: 10px\"><b>%1</b></td><td>%2</td></tr>")
                .arg(line.keys.toHtmlEscaped(), line.action.toHtmlEscaped());
    }
    auto *keys =
        new QLabel(QStringLiteral("<table cellspacing=\"0\">%1</table>").arg(rows), column);
    keys->setObjectName(QStringLiteral("keyboardHelp"));
    keys->setTextFormat(Qt::RichText);
    keys->setWordWrap(true);
    keys->setStyleSheet(
        QStringLiteral("font-size: 11px; color: %1;").arg(toolkit::theme::onSurface.name()));
    keys->setAccessibleName(QStringLiteral("Клавиши"));
    layout->addWidget(keys);
    layout->addSpacing(20);

    auto *ok = new QPushButton(QStringLiteral("OK"), column);
    ok->setObjectName(QStringLiteral("okButton"));
    layout->addWidget(ok, 0, Qt::AlignRight);
    QObject::connect(ok, &QPushButton::clicked, dialog, &toolkit::ModalDialog::dismiss);

    // In a small window the help scrolls, its key block and its button included.
    dialog->setContent(new toolkit::ScrollView(column));
    dialog->open();
    return dialog;
}

} // namespace nubeska
