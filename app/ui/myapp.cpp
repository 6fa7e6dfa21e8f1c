// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "myapp.h"

#include "base/accessibility.h"
#include "base/screenvalues.h"
#include "core/appstate.h"
#include "core/citycatalogue.h"
#include "core/global.h"
#include "core/remoteconfig.h"
#include "home/myhomepage.h"
#include "toolkit/buildablewidget.h"
#include "toolkit/nextframe.h"
#include "toolkit/scaffold.h"

#include <QPointer>

namespace nubeska {

MyApp::MyApp(Options options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appFrame"));
    accessibility::install();
    setWindowTitle(title);
    loadRemoteConfiguration(options.configBaseUrl);
    (void)loadCitiesData(this, options.citiesFile.isEmpty() ? citiesAssetPath : options.citiesFile);
    m_home = new MyHomePage(title, std::move(options.home), this);
    connect(m_home->state(), &MyHomePageState::firstFrameReleased, this,
            &MyApp::firstFrameReleased);
}

MyApp::~MyApp()
{
    // Before the home page and the frame go: a cancelled configuration fetch ends at once as a
    // cancel, which its continuations pass on without acting; the home page's runs end with it.
    m_requests.cancel();
}

void MyApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_home->setGeometry(rect());
}

void MyApp::loadRemoteConfiguration(const QString &baseUrl)
{
    // The fetch is cancelled when the frame goes (a cancel never reaches this continuation); the
    // weak hold covers the turns between the document and the package information.
    loadJSONData(baseUrl, m_requests).then([frame = QPointer(this)](const QString &text) {
        if (!frame)
            return;
        remoteconfig::acceptIntoState(text);
        PackageInfo::fromPlatform().then([frame](const PackageInfo &info) {
            if (!frame)
                return;
            // A chart that waited for the document is loaded again under the address now in
            // force, instead of waiting for some other rebuild.
            frame->m_home->state()->configDataArrived();
            toolkit::afterNextFrame(frame, [build = info.buildNumber] {
                switch (remoteconfig::checkForUpdate(configData, build)) {
                case remoteconfig::UpdateCheck::NewerBuild:
                    if (_scaffoldKey) {
                        _scaffoldKey->showNotice(remoteconfig::updateNoticeText(), 4000);
                        break;
                    }
                    [[fallthrough]]; // no frame to show it in
                case remoteconfig::UpdateCheck::Unavailable:
                    debugPrintEx(remoteconfig::updateUnavailableMessage());
                    break;
                case remoteconfig::UpdateCheck::NoDocument:
                case remoteconfig::UpdateCheck::NotNewer:
                    break;
                }
            });
        });
    });
}

} // namespace nubeska
