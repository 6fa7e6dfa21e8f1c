// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/aboutdialog.h"

#include "base/screenvalues.h"
#include "core/buildsettings.h"
#include "core/global.h"
#include "dialogs/linkline.h"
#include "quick_text.h"
#include "toolkit/modaldialog.h"
#include "toolkit/scrollview.h"
#include "toolkit/stretchedpicture.h"
#include "toolkit/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nubeska {

namespace {

// Builds the About dialog as a single column of widgets inside a scroll view and opens it over the
// given window. aboutText() supplies the marked-up text, QrPicture is a picture whose height
// follows its width, and each LinkLine gets a closure that launches its address. Everything is put
// together in one pass through open(); after that the dialog only reacts to clicks, and the OK
// button dismisses it.
constexpr int gap = 20;
constexpr int qrSide = 256;

/// The QR code: square, qrSide wide where the dialog has room for it and narrower where it has
/// not, so it is always whole (and readable) in a small window.
class QrPicture : public toolkit::StretchedPicture
{
    Q_OBJECT
public:
    using StretchedPicture::StretchedPicture;

    [[nodiscard]] QSize sizeHint() const override { return {qrSide, qrSide}; }
    // Half the full side, 128 px, is the least the picture asks for; between that and 256 px the
    // layout is free to choose.
    [[nodiscard]] QSize minimumSizeHint() const override { return {qrSide / 2, qrSide / 2}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // The height equals the width up to qrSide: a width of 200 gives 200, while a width of 400
    // gives 256.
    [[nodiscard]] int heightForWidth(int width) const override { return std::min(width, qrSide); }
};

} // namespace

QString AboutDialog::aboutText(const QString &version)
{
    const QString format =
        QStringLiteral("**Прогноз погоды на Северо-Западе РФ, республике Беларусь и республике "
                       "Польша по данным сайта ") +
        QString::fromUtf8(buildsettings::serviceSiteName) + QStringLiteral("**\n\nВерсия %s\n") +
        QString::fromUtf8(buildsettings::copyrightLine);
    // One argument into the one "%s"; the version is taken as it is, never as a format.
    const qsizetype at = format.indexOf(QStringLiteral("%s"));
    // `at + 2` steps over both characters of "%s". With version "1.2" the line "Версия %s" becomes
    // "Версия 1.2".
    return format.left(at) + version + format.mid(at + 2);
}

toolkit::ModalDialog *AboutDialog::open(QWidget *window, const QString &version,
                                        const LinkSettings &links)
{
    auto *dialog = new toolkit::ModalDialog(window);
    dialog->setObjectName(QStringLiteral("aboutDialog"));
    dialog->setAccessibleName(QStringLiteral("О программе"));
    dialog->setShape(dlgShape);

    // Made without a parent: it is handed to the scroll view once it is filled.
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("aboutContent"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(gap);
    auto *qr = new QrPicture(QImage(QStringLiteral(":/assets/images/qrcode-transp.png")), column);
    qr->setObjectName(QStringLiteral("qrCode"));
    // The cap keeps a wide dialog from stretching the code past 256 px on either side.
    qr->setMaximumSize(qrSide, qrSide);
    QSizePolicy square(QSizePolicy::Preferred, QSizePolicy::Preferred);
    square.setHeightForWidth(true);
    qr->setSizePolicy(square);
    layout->addWidget(qr, 0, Qt::AlignHCenter);
    layout->addSpacing(gap);
    auto *text = new quick_text::QuickText(aboutText(version), column);
    text->setObjectName(QStringLiteral("aboutText"));
    layout->addWidget(text);
    layout->addSpacing(gap);

    // Returns a closure that holds its own copy of the address, because a click comes after open()
    // has returned and `links` may be gone by then. The result of the launch is dropped, so a
    // failure is not reported here.
    const auto launch = [](const QString &address) {
        return [address] {
            (void)_launchUrl(address);
        };
    };
    // Only the launched address carries "mailto:"; the line shows the bare one.
    layout->addWidget(new LinkLine(QStringLiteral("E-Mail: "), links.supportEmail,
                                   launch(QStringLiteral("mailto:") + links.supportEmail), column));
    layout->addWidget(new LinkLine(QStringLiteral("Web-версия: "), links.webVersionAbout,
                                   launch(links.webVersionAbout), column));
    layout->addWidget(new LinkLine(QStringLiteral("Загрузить: "), links.downloadPageAbout,
                                   launch(links.downloadPageAbout), column));
    layout->addSpacing(gap);
    // The place table is GeoNames data under CC BY 4.0, which asks for this notice.
    auto *attribution = new QLabel(dataAttribution, column);
    attribution->setObjectName(QStringLiteral("dataAttribution"));
    attribution->setWordWrap(true);
    // The chained arg() calls fill the lowest marker first: the size goes into %1, then the colour
    // name into %2.
    attribution->setStyleSheet(QStringLiteral("font-size: %1px; color: %2;")
                                   .arg(toolkit::theme::bodyFontPx - 3)
                                   .arg(toolkit::theme::onSurface.name()));
    layout->addWidget(attribution);
    layout->addSpacing(gap / 2);

    auto *ok = new QPushButton(QStringLiteral("OK"), column);
    ok->setObjectName(QStringLiteral("okButton"));
    layout->addWidget(ok, 0, Qt::AlignRight);
    QObject::connect(ok, &QPushButton::clicked, dialog, &toolkit::ModalDialog::dismiss);

    // The whole column scrolls, the OK button included.
    dialog->setContent(new toolkit::ScrollView(column));
    dialog->open();
    return dialog;
}

} // namespace nubeska

#include "aboutdialog.moc"
