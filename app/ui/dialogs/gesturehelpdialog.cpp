#include "gesturehelpdialog.h"

#include "quick_text.h"
#include "toolkit/modaldialog.h"
#include "toolkit/stretchedpicture.h"
#include "uistate.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace nubeska {

toolkit::ModalDialog *GestureHelpDialog::open(QWidget *window)
{
    auto *dialog = new toolkit::ModalDialog(window);
    dialog->setObjectName(QStringLiteral("gestureHelpDialog"));
    dialog->setShape(dlgShape);

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("gestureHelpContent"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addSpacing(20);
    auto *picture =
        new toolkit::StretchedPicture(QImage(QStringLiteral(":/assets/images/info.png")), column);
    picture->setObjectName(QStringLiteral("infoPicture"));
    picture->setFixedSize(64, 64);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addSpacing(5);
    auto *heading = new quick_text::QuickText(QStringLiteral("СПАВКА ПО ЖЕСТАМ"), column);
    heading->setObjectName(QStringLiteral("gestureHeading"));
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
    for (const auto &[gap, text] : lines) {
        layout->addSpacing(gap);
        auto *line = new quick_text::QuickText(text, column);
        line->setObjectName(QStringLiteral("gestureLine"));
        layout->addWidget(line);
    }
    layout->addSpacing(20);

    auto *ok = new QPushButton(QStringLiteral("OK"), column);
    ok->setObjectName(QStringLiteral("okButton"));
    layout->addWidget(ok, 0, Qt::AlignRight);
    QObject::connect(ok, &QPushButton::clicked, dialog, &toolkit::ModalDialog::dismiss);

    dialog->setContent(column);
    dialog->open();
    return dialog;
}

} // namespace nubeska
