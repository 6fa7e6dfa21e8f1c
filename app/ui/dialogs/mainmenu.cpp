// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainmenu.h"

#include "core/appstate.h"
#include "core/citycatalogue.h"
#include "core/global.h"
#include "core/linksettings.h"
#include "home/screenvalues.h"
#include "menurowtext.h"
#include "menutable.h"
#include "toolkit/modaldialog.h"
#include "toolkit/scrollview.h"
#include "toolkit/theme.h"

#include <QPointer>
#include <QPushButton>

namespace nubeska {

toolkit::ModalDialog *MainMenu::open(QWidget *window, const HomeHooks &hooks)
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

    // Every row closes the menu first, then acts.
    const auto addRow = [&](const QString &icon, const QString &label, const QColor &color,
                            std::function<void()> action) {
        MenuRowText *text = table->addRow(icon, label, color);
        QObject::connect(text, &QAbstractButton::clicked, dialog,
                         [menu, action = std::move(action)] {
                             if (menu)
                                 menu->dismiss();
                             action();
                         });
    };
    const auto openLink = [](const QString &address) {
        return [address] {
            (void)openUri(QUrl(address));
        };
    };
    const LinkSettings &links = LinkSettings::build();

    if (!adsRemoved) {
        auto *text = table->addRow(QStringLiteral("delete_forever_outlined"),
                                   QStringLiteral("Убрать рекламу"), red);
        // The flag is set before the menu closes; the save and the reload follow.
        QObject::connect(text, &QAbstractButton::clicked, dialog, [menu, hooks] {
            hooks.removeBanner([menu] {
                if (menu)
                    menu->dismiss();
            });
        });
    }
    addRow(QStringLiteral("location_on_outlined"), QStringLiteral(" Выбрать город"), blue,
           hooks.selectCity);
    const bool favourite = isFavorieCity(cityId);
    addRow(QStringLiteral("star_border"),
           favourite ? QStringLiteral(" Удалить город из избранного")
                     : QStringLiteral(" Добавить город в избранное"),
           favourite ? red : blue, [hooks] { hooks.toggleFavorite(); });
    addRow(QStringLiteral("legend_toggle"), QStringLiteral(" Показать легенду"), blue,
           hooks.showLegend);
    addRow(QStringLiteral("refresh"), QStringLiteral(" Обновить прогноз"), blue, hooks.reload);
    addRow(QStringLiteral("gesture"), QStringLiteral(" Справка по жестам"), blue, hooks.showInfo);
    addRow(QStringLiteral("mobile_screen_share"), QStringLiteral(" Прогноз погоды в RuStore"), blue,
           openLink(links.storePage));
    addRow(QStringLiteral("document_scanner_outlined"), QStringLiteral(" Прогноз погоды online"),
           blue, openLink(links.webVersionMenu));
    addRow(QStringLiteral("download"), QStringLiteral(" Загрузить прогноз погоды"), blue,
           openLink(links.downloadPageMenu));
    addRow(QStringLiteral("info_outline"), QStringLiteral(" О программе"), blue, hooks.showAbout);

    // The rows keep their height and scroll in a window too low for all of them; the button
    // stays below them in view.
    dialog->setContent(new toolkit::ScrollView(table));
    dialog->addAction(QStringLiteral("ОК"))->setObjectName(QStringLiteral("okButton"));
    dialog->open();
    table->setFocus(Qt::OtherFocusReason); // the arrow keys reach the rows at once
    return dialog;
}

} // namespace nubeska
