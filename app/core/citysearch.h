// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// Finding a city by typed text. The text may be typed in Cyrillic or in one of the common Latin
// romanisations, and with the keyboard in the wrong layout (Latin keys meaning the Russian
// letters on them, or the other way round). No widgets: the city selection filters its rows by
// these functions.
namespace nubeska {

/// How a name matches the typed text. The order is the order of the rows.
enum class CityMatch
{
    Start,  ///< at the start of the name or of one of its words
    Inside, ///< elsewhere in the name
    None,
};

/// A city name made ready for matching, once per city: the name without its bracketed country,
/// lower-cased, every run of hyphens and blanks made one blank.
class CitySearchKey
{
public:
    explicit CitySearchKey(const QString &name);

    [[nodiscard]] const QString &text() const { return m_text; }

private:
    QString m_text;
};

/// Typed text made ready for matching, once per change of the text: its own form and its forms
/// in the other keyboard layout.
class CitySearchQuery
{
public:
    explicit CitySearchQuery(const QString &typed);

    /// Nothing but blanks and hyphens typed: every city matches.
    [[nodiscard]] bool isEmpty() const { return m_forms.isEmpty(); }
    /// The forms matched, the typed one first.
    [[nodiscard]] const QStringList &forms() const { return m_forms; }

    /// Whether, and where, the name matches one of the forms. Letters compare without case and
    /// with «ё» as «е»; a blank or hyphen in the name matches a blank, a hyphen or nothing
    /// typed; a Cyrillic letter also matches its Latin romanisations, the last one typed
    /// possibly only begun.
    [[nodiscard]] CityMatch match(const CitySearchKey &key) const;

private:
    QStringList m_forms;
};

/// The name without its bracketed country: "Минск" for "Минск (РБ)".
[[nodiscard]] QString citySearchName(const QString &name);

/// The text as the same keys give it in the Russian layout ("vbycr" gives "минск"), and in the
/// US layout ("ьштыл" gives "minsk"). Characters on no such key stay as they are.
[[nodiscard]] QString inRussianLayout(const QString &typed);
[[nodiscard]] QString inUsLayout(const QString &typed);

/// For each of `lists` (the favourites and the other cities), the positions of the names that
/// match `query`: those matching at a start first, then those matching inside, each in the order
/// of the list. The forms of the query are tried in turn, the typed one first, and the first
/// that matches any name of any list is the one used, so the other layout's reading of a text
/// that is found as typed adds nothing. All positions for an empty query.
[[nodiscard]] QList<QList<qsizetype>> searchCityLists(const QList<QList<CitySearchKey>> &lists,
                                                      const CitySearchQuery &query);
/// The same for one list.
[[nodiscard]] QList<qsizetype> searchCities(const QList<CitySearchKey> &keys,
                                            const CitySearchQuery &query);

/// One typed form (of CitySearchQuery::forms()) made ready for matching many names: what a name
/// letter must be for a match to begin there is worked out once.
class CitySearchForm
{
public:
    explicit CitySearchForm(const QString &form);

    [[nodiscard]] const QString &text() const { return m_form; }
    /// searchFormMask() of the form.
    [[nodiscard]] quint64 mask() const { return m_mask; }
    /// searchFormMask() of its first letter.
    [[nodiscard]] quint64 firstMask() const { return m_firstMask; }
    /// As matchCitySearchText().
    [[nodiscard]] CityMatch match(QStringView text) const;
    /// Whether it matches at the start of the name or of one of its words: the same, faster.
    [[nodiscard]] bool matchesAtStart(QStringView text) const;

private:
    [[nodiscard]] CityMatch match(QStringView text, bool startsOnly) const;
    [[nodiscard]] bool canStartNamed(QChar c) const;
    [[nodiscard]] bool canStartLatin(QChar c) const;

    QString m_form;
    quint64 m_mask = 0;
    quint64 m_firstMask = 0;
    bool m_cyrillic = false;
    bool m_anyLatinStart = false;
    std::array<bool, 0x60> m_startsNamed{}; ///< by Cyrillic letter, from U+0400
    std::array<bool, 0x80> m_startsLatin{}; ///< by ASCII character
};

/// Whether, and where, a name text made ready for matching (as CitySearchKey::text(), or the
/// place table's keys) matches one typed form (of CitySearchQuery::forms()). A Latin name also
/// matches Cyrillic typed for it, letter by letter through the same romanisations.
[[nodiscard]] CityMatch matchCitySearchText(QStringView text, QStringView form);

/// The letters a name text can match, as bits: its own, the Latin ones of its Cyrillic letters'
/// romanisations, and for a Latin name the Cyrillic letters typed for it. A form whose
/// searchFormMask() has a bit outside this cannot match the name, which spares the matcher.
[[nodiscard]] quint64 searchKeyMask(QStringView text);
[[nodiscard]] quint64 searchFormMask(QStringView form);
/// The same for the letters a match at the start of the name or of one of its words can begin
/// with: a form whose first letter's bit is outside it matches there nowhere.
[[nodiscard]] quint64 searchStartMask(QStringView text);

/// The Latin letters of `text` without their diacritics ("Łódź" gives "Lodz"); Cyrillic letters
/// (й, ё) stay as they are.
[[nodiscard]] QString latinWithoutDiacritics(const QString &text);

} // namespace nubeska
