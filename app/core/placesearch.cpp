// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "placesearch.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace nubeska {

namespace {

/// The typed forms, each also without the diacritics of its Latin letters.
QStringList searchForms(const CitySearchQuery &query)
{
    QStringList forms;
    for (const QString &form : query.forms()) {
        forms.append(form);
        const QString plain = latinWithoutDiacritics(form);
        if (!forms.contains(plain))
            forms.append(plain);
    }
    return forms;
}

/// How the place matches: at a start as the city search matches, or else inside a name as typed.
/// Inside a name only the typed letters themselves are looked for: matching every romanisation
/// from every position of every name would cost more than a key press may.
CityMatch placeMatch(const PlaceTable &table, const Place &place, const CitySearchForm &form,
                     bool wantInside)
{
    if ((form.mask() & ~place.mask) != 0)
        return CityMatch::None;
    const bool mayStart = (form.firstMask() & ~place.startMask) == 0;
    if (!mayStart && !wantInside)
        return CityMatch::None;
    CityMatch best = CityMatch::None;
    for (quint32 k = place.firstKey; k < place.firstKey + place.keyCount; ++k) {
        const PlaceKey &key = table.keys()[k];
        if ((form.mask() & ~key.mask) != 0)
            continue;
        const QStringView text = table.keyText(key);
        if (mayStart && (form.firstMask() & ~key.startMask) == 0 && form.matchesAtStart(text))
            return CityMatch::Start;
        if (wantInside && best == CityMatch::None && (form.mask() & ~key.ownMask) == 0 &&
            text.contains(form.text()))
            best = CityMatch::Inside;
    }
    return best;
}

/// A number as the point's name writes it: at most four decimals, a decimal comma.
QString degreesText(double value)
{
    QString text = QString::number(std::abs(value), 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QList<PlaceHit> searchPlaces(const PlaceTable &table, const CitySearchQuery &query, qsizetype limit)
{
    QList<PlaceHit> starts;
    QList<PlaceHit> insides;
    if (query.isEmpty() || limit <= 0)
        return {};
    const std::vector<Place> &places = table.places();
    for (const QString &form : searchForms(query)) {
        // A whole name first: found by its key at once, wherever it is in the table.
        const QList<qsizetype> named = table.placesNamed(form);
        for (const qsizetype i : named.mid(0, limit))
            starts.append({i, CityMatch::Start});
        const CitySearchForm prepared(form);
        for (std::size_t i = 0; i < places.size() && starts.size() < limit; ++i) {
            if (named.contains(qsizetype(i)))
                continue;
            const CityMatch match = placeMatch(table, places[i], prepared, insides.size() < limit);
            if (match == CityMatch::Start) {
                starts.append({qsizetype(i), match});
                // The table is in order of population: no later place comes before these.
                if (starts.size() == limit)
                    break;
            } else if (match == CityMatch::Inside && insides.size() < limit) {
                insides.append({qsizetype(i), match});
            }
        }
        if (!starts.isEmpty() || !insides.isEmpty())
            break;
    }
    starts.append(insides.mid(0, limit - starts.size()));
    return starts;
}

std::optional<TypedPoint> parseTypedPoint(const QString &typed)
{
    // Degrees with a decimal point or comma, an optional degree sign and hemisphere letter.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*([+-]?\d{1,3}(?:[.,]\d+)?)\s*°?\s*([NSnsСсЮю])?\.?\s*(?:ш\.?)?)"
                       R"(\s*[,;\s]\s*)"
                       R"(([+-]?\d{1,3}(?:[.,]\d+)?)\s*°?\s*([EWewВвЗз])?\.?\s*(?:д\.?)?\s*$)"));
    const QRegularExpressionMatch found = pattern.match(typed);
    if (!found.hasMatch())
        return std::nullopt;
    const auto number = [](QString text) {
        return text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    };
    double latitude = number(found.captured(1));
    double longitude = number(found.captured(3));
    const QString north = found.captured(2).toLower();
    const QString east = found.captured(4).toLower();
    if (north == u"s" || north == u"ю")
        latitude = -latitude;
    if (east == u"w" || east == u"з")
        longitude = -longitude;
    if (std::abs(latitude) > 90 || std::abs(longitude) > 180)
        return std::nullopt;
    TypedPoint point;
    point.latitude = latitude;
    point.longitude = longitude;
    point.point = gridPointOf(latitude, longitude);
    point.id = isInsideGrid(point.point) ? pointIdOf(point.point) : 0;
    point.name = QStringLiteral("Точка %1° %2 %3° %4")
                     .arg(degreesText(latitude),
                          latitude < 0 ? QStringLiteral("ю. ш.") : QStringLiteral("с. ш."),
                          degreesText(longitude),
                          longitude < 0 ? QStringLiteral("з. д.") : QStringLiteral("в. д."));
    return point;
}

QStringList placeRowTexts(const PlaceTable &table, const QList<qsizetype> &places)
{
    const auto plain = [&](const Place &place) {
        return QStringLiteral("%1 (%2)").arg(place.name, table.countryName(place));
    };
    QHash<QString, int> seen;
    for (const qsizetype i : places)
        ++seen[plain(table.places()[std::size_t(i)])];
    QStringList texts;
    for (const qsizetype i : places) {
        const Place &place = table.places()[std::size_t(i)];
        const QString region = table.regionName(place);
        if (seen.value(plain(place)) > 1 && !region.isEmpty())
            texts.append(
                QStringLiteral("%1 (%2, %3)").arg(place.name, table.countryName(place), region));
        else
            texts.append(plain(place));
    }
    return texts;
}

} // namespace nubeska
