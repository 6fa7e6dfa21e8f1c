#include "loadingsequence.h"

#include "appstate.h"
#include "clock.h"
#include "global.h"
#include "httpclient.h"
#include "imageex.h"
#include "meteopage.h"

#include <QUrl>

namespace nubeska {

namespace {

/// A run whose owner has gone before its answer came.
class OwnerGone : public std::runtime_error
{
public:
    OwnerGone()
        : std::runtime_error("The run's owner is gone")
    {
    }
};

/// A page that came back but cannot be read as text.
class PageDecodeError : public std::runtime_error
{
public:
    PageDecodeError()
        : std::runtime_error("The page is not text in the charset it names")
    {
    }
};

} // namespace

LoadingSequence::LoadingSequence(ImageEx &container, qint64 &lastLoadMillis,
                                 QString forecastBaseUrl)
    : m_container(container)
    , m_lastLoadMillis(lastLoadMillis)
    , m_forecastBaseUrl(std::move(forecastBaseUrl))
{
}

QString LoadingSequence::pageURL() const
{
    return meteopage::fillTemplate(meteopage::pageUrlTemplate(m_forecastBaseUrl),
                                   {{}, cityRow, cityCol, cacheBuster}, false);
}

QString LoadingSequence::makeURL() const
{
    cacheBuster = meteopage::cacheBusterFor(Clock::nowMillis());
    return meteopage::fillTemplate(mgramUrlTemplate,
                                   {forecastRunDate, cityRow, cityCol, cacheBuster}, true);
}

QFuture<DisplayPicture> LoadingSequence::getPage()
{
    const QString pageUrl = pageURL();
    debugPrintEx(QStringLiteral("-> getPage(mainpage):  ") + pageUrl);

    return httpGet(QUrl(pageUrl))
        .onFailed([](const HttpError &error) -> HttpResponse {
            debugPrintEx(QStringLiteral("<!> Error during HTTP request: ") + error.message());
            throw HttpError(error.message());
        })
        .then([this, alive = std::weak_ptr(m_lifetime)](const HttpResponse &page) -> QFuture<bool> {
            if (alive.expired())
                throw OwnerGone();
            // Another status shows what the container already holds, as it is.
            if (page.statusCode != 200)
                return QtFuture::makeReadyFuture(false);

            const std::optional<QString> text = decodeBodyText(page);
            if (!text)
                throw PageDecodeError();
            forecastRunDate = meteopage::runStamp(*text);

            const QString chartUrl = makeURL();
            debugPrintEx(QStringLiteral("-> getImage(forecast):  ") + chartUrl);
            return m_container.loadNetworkImage(chartUrl);
        })
        .unwrap()
        .then([this, alive = std::weak_ptr(m_lifetime)](bool chartDelivered) {
            if (alive.expired())
                throw OwnerGone();
            return finishRun(chartDelivered);
        });
}

DisplayPicture LoadingSequence::finishRun(bool chartDelivered) const
{
    // Without a fresh chart there is nothing to measure or crop: cropping the picture of an
    // earlier run again would cut another banner strip off it at every reload.
    if (chartDelivered) {
        const qint64 w = m_container.width();
        const qint64 h = m_container.height();
        debugPrintEx(QStringLiteral("-> Image size: %1x%2").arg(w).arg(h));
        imageWidth = w;
        imageHeight = h;
        m_lastLoadMillis = Clock::nowMillis();
        if (adsRemoved)
            m_container.imageCrop(w, h);
    }
    return m_container.imageAsPng();
}

} // namespace nubeska
