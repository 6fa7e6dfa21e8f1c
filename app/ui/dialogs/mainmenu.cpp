// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/mainmenu.h"

#include "base/commandactions.h"
#include "base/screenvalues.h"
#include "core/appstate.h"
#include "dialogs/menurowtext.h"
#include "dialogs/menutable.h"
#include "toolkit/modaldialog.h"
#include "toolkit/scrollview.h"
#include "toolkit/theme.h"

#include <QPointer>
#include <QPushButton>

namespace nubeska {

toolkit::ModalDialog *MainMenu::open(QWidget *window, const CommandActions &actions)
{
    using toolkit::theme::blue;
    using toolkit::theme::red;

    auto *dialog = new toolkit::ModalDialog(window);
    dialog->setObjectName(QStringLiteral("mainMenu"));
    dialog->setShape(dlgShape);
    dialog->setTitle(cityName);
    dialog->setAccessibleName(QStringLiteral("Меню"));
    dialog->setTitleAlignment(Qt::AlignHCenter);
    auto *table = new MenuTable;
    const QPointer<toolkit::ModalDialog> menu(dialog);

    struct Row
    {
        KeyCommand command;
        const char *icon;
    };
    static constexpr Row rows[] = {
        {KeyCommand::RemoveBanner, "delete_forever_outlined"},
        {KeyCommand::SelectCity, "location_on_outlined"},
        {KeyCommand::Favorite, "star_border"},
        {KeyCommand::Legend, "legend_toggle"},
        {KeyCommand::Reload, "refresh"},
        {KeyCommand::GestureHelp, "gesture"},
        {KeyCommand::StorePage, "mobile_screen_share"},
        {KeyCommand::WebVersion, "document_scanner_outlined"},
        {KeyCommand::DownloadPage, "download"},
        {KeyCommand::About, "info_outline"},
    };
    for (const Row &row : rows) {
        const QPointer<QAction> action = actions.action(row.command);
        if (!action || !action->isEnabled())
            continue; // the banner removal, once used
        // The removal and a favourite's removal are red; the rest blue.
        const bool warns = row.command == KeyCommand::RemoveBanner ||
                           (row.command == KeyCommand::Favorite && action->isChecked());
        // The menu writes its command rows after a space, all but the removal.
        const QString label = row.command == KeyCommand::RemoveBanner
                                  ? action->text()
                                  : QLatin1Char(' ') + action->text();
        MenuRowText *text = table->addRow(QString::fromLatin1(row.icon), label, warns ? red : blue);
        text->setToolTip(action->toolTip());
        // Every row closes the menu first, then acts.
        QObject::connect(text, &QAbstractButton::clicked, dialog, [menu, action] {
            if (menu)
                menu->dismiss();
            if (action)
                action->trigger();
        });
    }

    // The rows keep their height and scroll in a window too low for all of them; the button
    // stays below them in view.
    dialog->setContent(new toolkit::ScrollView(table));
    dialog->addAction(QStringLiteral("ОК"))->setObjectName(QStringLiteral("okButton"));
    dialog->open();
    table->setFocus(Qt::OtherFocusReason); // the arrow keys reach the rows at once
    return dialog;
}

} // namespace nubeska
