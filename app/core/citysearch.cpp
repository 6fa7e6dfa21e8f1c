// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "citysearch.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace nubeska {

namespace {

constexpr QChar blank = QLatin1Char(' ');

/// The Latin forms of Cyrillic letters, and of the few letter pairs written as one Latin letter.
/// The forms of one entry are separated by '|'; an empty form means the letter may be left out.
struct RomanisationEntry
{
    const char16_t *cyrillic;
    const char16_t *latin;
};

constexpr RomanisationEntry romanisationEntries[] = {
    {u"а", u"a"},
    {u"б", u"b"},
    {u"в", u"v|w"},
    {u"г", u"g|h"},
    {u"д", u"d"},
    {u"е", u"e|ye|je|ie"},
    {u"ё", u"yo|jo|io|e|ë|ye"},
    {u"ж", u"zh|ž"},
    {u"з", u"z"},
    {u"и", u"i"},
    {u"й", u"y|i|j"},
    {u"к", u"k"},
    {u"л", u"l"},
    {u"м", u"m"},
    {u"н", u"n"},
    {u"о", u"o"},
    {u"п", u"p"},
    {u"р", u"r"},
    {u"с", u"s"},
    {u"т", u"t"},
    {u"у", u"u"},
    {u"ф", u"f"},
    {u"х", u"kh|h|x|ch"},
    {u"ц", u"ts|c|tz"},
    {u"ч", u"ch|č|cz"},
    {u"ш", u"sh|š|sz"},
    {u"щ", u"shch|sch|šč|szcz"},
    {u"ъ", u"|'|\""},
    {u"ы", u"y"},
    {u"ь", u"|'"},
    {u"э", u"e"},
    {u"ю", u"yu|iu|ju"},
    {u"я", u"ya|ia|ja"},
    // Endings and pairs usually written shorter than letter by letter.
    {u"ий", u"y"},
    {u"ый", u"y"},
    {u"кс", u"x"},
};

struct Romanisation
{
    QString cyrillic;
    QStringList latin;
};

/// The romanisations by the first Cyrillic letter they stand for, in a flat table over the
/// Cyrillic block: the matchers look a letter up at every step.
class RomanisationTable
{
public:
    RomanisationTable()
    {
        for (const RomanisationEntry &entry : romanisationEntries) {
            const QString cyrillic = QString::fromUtf16(entry.cyrillic);
            m_rules[cyrillic.front().unicode() - first].append(
                {cyrillic, QString::fromUtf16(entry.latin).split(QLatin1Char('|'))});
        }
    }

    /// The rules of a letter; null when it has none.
    [[nodiscard]] const QList<Romanisation> *rulesOf(QChar letter) const
    {
        const unsigned at = unsigned(letter.unicode()) - first;
        if (at >= m_rules.size() || m_rules[at].isEmpty())
            return nullptr;
        return &m_rules[at];
    }

    [[nodiscard]] const std::array<QList<Romanisation>, 0x60> &all() const { return m_rules; }

private:
    static constexpr unsigned first = 0x400;
    std::array<QList<Romanisation>, 0x60> m_rules;
};

const RomanisationTable &romanisations()
{
    static const RomanisationTable table;
    return table;
}

/// Keys of the US layout and the Russian letters on them, the shifted punctuation included.
constexpr char16_t usKeys[] = u"qwertyuiop[]asdfghjkl;'zxcvbnm,.`{}:\"<>~";
constexpr char16_t russianKeys[] = u"йцукенгшщзхъфывапролджэячсмитьбюёхъжэбюё";
static_assert(std::size(usKeys) == std::size(russianKeys));

QString mapKeys(const QString &typed, const char16_t *from, const char16_t *to)
{
    const QStringView source(from);
    QString mapped = typed.toLower();
    for (QChar &c : mapped) {
        const qsizetype at = source.indexOf(c);
        if (at >= 0)
            c = QChar(to[at]);
    }
    return mapped;
}

/// Lower case, «ё» as «е».
QChar folded(QChar c)
{
    c = c.toLower();
    return c == QChar(u'ё') ? QChar(u'е') : c;
}

/// A letter of a name already lower-cased (CitySearchKey), folded: «ё» as «е». The matchers call
/// it at every step, where a full case mapping would cost the most.
QChar foldedLower(QChar c)
{
    return c.unicode() == u'ё' ? QChar(u'е') : c;
}

/// Whether `text` has `part` at `at`: the matchers' comparison, kept inline.
bool hasAt(QStringView text, qsizetype at, QStringView part)
{
    if (part.size() > text.size() - at)
        return false;
    for (qsizetype i = 0; i < part.size(); ++i)
        if (text[at + i] != part[i])
            return false;
    return true;
}

/// Lower-cased and folded, every run of blanks and hyphens one blank, none at the ends.
QString normalisedQuery(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed) {
        if (c.isSpace() || c == QLatin1Char('-')) {
            if (!out.isEmpty() && out.back() != blank)
                out.append(blank);
        } else {
            out.append(folded(c));
        }
    }
    if (!out.isEmpty() && out.back() == blank)
        out.chop(1);
    return out;
}

/// The known outcomes of (name position, typed position) pairs: on the stack for the short texts
/// that are nearly all, so that a search over a large table allocates nothing per name.
class MatchMemo
{
public:
    enum Known : signed char
    {
        Unknown = -1,
        No = 0,
        Yes = 1,
    };

    MatchMemo(qsizetype textSize, qsizetype formSize)
        : m_width(std::size_t(formSize + 1))
    {
        const std::size_t size = std::size_t(textSize + 1) * m_width;
        if (size <= m_local.size()) {
            m_known = m_local.data();
        } else {
            m_heap.resize(size);
            m_known = m_heap.data();
        }
        std::fill_n(m_known, size, Unknown);
    }
    MatchMemo(const MatchMemo &) = delete;
    MatchMemo &operator=(const MatchMemo &) = delete;

    signed char &at(qsizetype text, qsizetype form)
    {
        return m_known[std::size_t(text) * m_width + std::size_t(form)];
    }

private:
    std::size_t m_width;
    std::array<signed char, 2048> m_local;
    std::vector<signed char> m_heap;
    signed char *m_known = nullptr;
};

/// Whether the typed `form` matches the name `text` from some position on. One table entry per
/// pair of positions (name, typed) keeps the search linear in their product.
class Matcher
{
public:
    Matcher(QStringView text, QStringView form)
        : m_text(text)
        , m_form(form)
        , m_known(text.size(), form.size())
    {
    }

    /// Whether the whole form matches the name from `at` on.
    bool matchesFrom(qsizetype at) { return matches(at, 0); }

private:
    bool matches(qsizetype name, qsizetype typed)
    {
        if (typed == m_form.size())
            return true;
        if (name == m_text.size())
            return false;
        signed char &known = m_known.at(name, typed);
        if (known == MatchMemo::Unknown)
            known = step(name, typed) ? MatchMemo::Yes : MatchMemo::No;
        return known == MatchMemo::Yes;
    }

    bool step(qsizetype name, qsizetype typed)
    {
        const QChar letter = m_text[name];
        const QChar wanted = m_form[typed];
        if (letter == blank)
            return (wanted == blank && matches(name + 1, typed + 1)) || matches(name + 1, typed);
        if (foldedLower(letter) == wanted && matches(name + 1, typed + 1))
            return true;
        const QList<Romanisation> *found = romanisations().rulesOf(letter);
        if (!found)
            return false;
        const qsizetype left = m_form.size() - typed;
        for (const Romanisation &rule : *found) {
            if (rule.cyrillic.size() > 1 && !hasAt(m_text, name, rule.cyrillic))
                continue;
            for (const QString &latin : rule.latin) {
                // The last letter typed may be only the beginning of its Latin form.
                if (latin.size() > left && hasAt(latin, 0, m_form.mid(typed)))
                    return true;
                if (hasAt(m_form, typed, latin) &&
                    matches(name + rule.cyrillic.size(), typed + latin.size()))
                    return true;
            }
        }
        return false;
    }

    QStringView m_text;
    QStringView m_form;
    MatchMemo m_known;
};

/// Cyrillic typed for a Latin name: whether the whole typed `form` matches the Latin `text` from
/// some position on, each typed Cyrillic letter standing for one of its Latin forms.
class CyrillicTypedMatcher
{
public:
    CyrillicTypedMatcher(QStringView text, QStringView form)
        : m_text(text)
        , m_form(form)
        , m_known(text.size(), form.size())
    {
    }

    bool matchesFrom(qsizetype at) { return matches(at, 0); }

private:
    bool matches(qsizetype name, qsizetype typed)
    {
        if (typed == m_form.size())
            return true;
        signed char &known = m_known.at(name, typed);
        if (known == MatchMemo::Unknown)
            known = step(name, typed) ? MatchMemo::Yes : MatchMemo::No;
        return known == MatchMemo::Yes;
    }

    bool step(qsizetype name, qsizetype typed)
    {
        const QChar wanted = m_form[typed];
        const bool more = name < m_text.size();
        if (wanted == blank)
            return more && m_text[name] == blank && matches(name + 1, typed + 1);
        if (more && m_text[name] == blank && matches(name + 1, typed))
            return true;
        if (more && foldedLower(m_text[name]) == wanted && matches(name + 1, typed + 1))
            return true;
        const QList<Romanisation> *found = romanisations().rulesOf(wanted);
        if (!found)
            return false;
        for (const Romanisation &rule : *found) {
            if (rule.cyrillic.size() > 1 && !hasAt(m_form, typed, rule.cyrillic))
                continue;
            for (const QString &latin : rule.latin) {
                if (hasAt(m_text, name, latin) &&
                    matches(name + latin.size(), typed + rule.cyrillic.size()))
                    return true;
            }
        }
        return false;
    }

    QStringView m_text;
    QStringView m_form;
    MatchMemo m_known;
};

bool isCyrillic(QChar c)
{
    return c.unicode() >= 0x400 && c.unicode() <= 0x4ff;
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

/// Where the name's `text` matches the typed `form`, found by `Match` from each position.
/// Where the name's `text` matches the typed `form`, found by `Match` from each position from
/// which `canStart` says a match may begin (or from the word starts alone).
template<typename Match, typename CanStart>
CityMatch matchFrom(QStringView text, QStringView form, const CanStart &canStart, bool startsOnly)
{
    std::optional<Match> matcher;
    CityMatch best = CityMatch::None;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (startsOnly && at > 0) {
            // On to the next word.
            at = text.indexOf(blank, at);
            if (at < 0)
                break;
            continue;
        }
        if (text[at] == blank || !canStart(text[at]))
            continue;
        if (!matcher)
            matcher.emplace(text, form);
        if (!matcher->matchesFrom(at))
            continue;
        if (at == 0 || text[at - 1] == blank)
            return CityMatch::Start;
        best = CityMatch::Inside;
    }
    return best;
}

template<typename Match> CityMatch matchFrom(QStringView text, QStringView form)
{
    return matchFrom<Match>(
        text, form, [](QChar) { return true; }, false);
}

/// Whether, and where, the name's `text` matches the typed `form`.
CityMatch matchForm(QStringView text, QStringView form)
{
    return matchFrom<Matcher>(text, form);
}

/// The bit of a letter in the masks of searchKeyMask() and searchFormMask(): Latin a to z,
/// Russian а to я, the blank, the apostrophe and quote, digits, and one for all else.
int maskBit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        return u - u'a';
    if (u >= u'а' && u <= u'я')
        return 26 + (u - u'а');
    if (u == u'ё')
        return 26 + (u'е' - u'а');
    if (u == u' ')
        return 58;
    if (u == u'\'' || u == u'"')
        return 59;
    if (u >= u'0' && u <= u'9')
        return 60;
    return 61;
}

quint64 bitOf(QChar c)
{
    return quint64(1) << maskBit(c);
}

} // namespace

QString citySearchName(const QString &name)
{
    QString trimmed = name.trimmed();
    if (trimmed.endsWith(QLatin1Char(')'))) {
        const qsizetype open = trimmed.lastIndexOf(QLatin1Char('('));
        if (open > 0)
            trimmed.truncate(open);
    }
    return trimmed.trimmed();
}

QString inRussianLayout(const QString &typed)
{
    return mapKeys(typed, usKeys, russianKeys);
}

QString inUsLayout(const QString &typed)
{
    return mapKeys(typed, russianKeys, usKeys);
}

CitySearchKey::CitySearchKey(const QString &name)
{
    // Kept unfolded: «ё» has romanisations of its own.
    const QString lowered = citySearchName(name).toLower();
    for (const QChar c : lowered) {
        if (c.isSpace() || c == QLatin1Char('-')) {
            if (!m_text.isEmpty() && m_text.back() != blank)
                m_text.append(blank);
        } else {
            m_text.append(c);
        }
    }
}

CitySearchQuery::CitySearchQuery(const QString &typed)
{
    for (const QString &form : {typed, inRussianLayout(typed), inUsLayout(typed)}) {
        const QString normalised = normalisedQuery(form);
        if (!normalised.isEmpty() && !m_forms.contains(normalised))
            m_forms.append(normalised);
    }
}

CityMatch CitySearchQuery::match(const CitySearchKey &key) const
{
    CityMatch best = CityMatch::None;
    for (const QString &form : m_forms) {
        best = std::min(best, matchForm(key.text(), form));
        if (best == CityMatch::Start)
            break;
    }
    return best;
}

QList<QList<qsizetype>> searchCityLists(const QList<QList<CitySearchKey>> &lists,
                                        const CitySearchQuery &query)
{
    QList<QList<qsizetype>> found(lists.size());
    if (query.isEmpty()) {
        for (qsizetype l = 0; l < lists.size(); ++l)
            for (qsizetype i = 0; i < lists[l].size(); ++i)
                found[l].append(i);
        return found;
    }
    for (const QString &form : query.forms()) {
        bool any = false;
        for (qsizetype l = 0; l < lists.size(); ++l) {
            QList<qsizetype> insides;
            found[l].clear();
            for (qsizetype i = 0; i < lists[l].size(); ++i) {
                switch (matchForm(lists[l][i].text(), form)) {
                case CityMatch::Start:
                    found[l].append(i);
                    break;
                case CityMatch::Inside:
                    insides.append(i);
                    break;
                case CityMatch::None:
                    break;
                }
            }
            found[l].append(insides);
            any = any || !found[l].isEmpty();
        }
        if (any)
            break;
    }
    return found;
}

QList<qsizetype> searchCities(const QList<CitySearchKey> &keys, const CitySearchQuery &query)
{
    return searchCityLists({keys}, query).constFirst();
}

CitySearchForm::CitySearchForm(const QString &form)
    : m_form(form)
    , m_mask(searchFormMask(form))
    , m_cyrillic(std::any_of(form.begin(), form.end(), isCyrillic))
{
    if (form.isEmpty())
        return;
    const QChar first = form.front();
    m_firstMask = bitOf(first);
    // A name letter from which the form can begin: the same letter, or a Cyrillic one of whose
    // Latin forms the form begins with (or only begins), or one that may be left out.
    for (unsigned c = 0; c < m_startsNamed.size(); ++c) {
        const QChar letter(char16_t(0x400 + c));
        bool can = foldedLower(letter) == first;
        if (const QList<Romanisation> *rules = romanisations().rulesOf(letter)) {
            for (const Romanisation &rule : *rules)
                for (const QString &latin : rule.latin)
                    can = can || latin.isEmpty() || latin.front() == first;
        }
        m_startsNamed[c] = can;
    }
    // Cyrillic typed for a Latin name: the Latin letters its first letter's forms begin with.
    if (const QList<Romanisation> *rules = romanisations().rulesOf(first)) {
        for (const Romanisation &rule : *rules) {
            if (!hasAt(form, 0, rule.cyrillic))
                continue;
            for (const QString &latin : rule.latin) {
                if (latin.isEmpty())
                    m_anyLatinStart = true;
                else if (latin.front().unicode() < m_startsLatin.size())
                    m_startsLatin[latin.front().unicode()] = true;
            }
        }
    }
    if (first.unicode() < m_startsLatin.size())
        m_startsLatin[first.unicode()] = true;
}

bool CitySearchForm::canStartNamed(QChar c) const
{
    const unsigned at = unsigned(c.unicode()) - 0x400;
    return at < m_startsNamed.size() ? m_startsNamed[at] : foldedLower(c) == m_form.front();
}

bool CitySearchForm::canStartLatin(QChar c) const
{
    return m_anyLatinStart || (c.unicode() < m_startsLatin.size() && m_startsLatin[c.unicode()]) ||
           foldedLower(c) == m_form.front();
}

CityMatch CitySearchForm::match(QStringView text) const
{
    return match(text, false);
}

bool CitySearchForm::matchesAtStart(QStringView text) const
{
    return match(text, true) == CityMatch::Start;
}

CityMatch CitySearchForm::match(QStringView text, bool startsOnly) const
{
    if (m_form.isEmpty())
        return CityMatch::None;
    bool latinName = false;
    bool cyrillicName = false;
    for (const QChar c : text) {
        cyrillicName = cyrillicName || isCyrillic(c);
        latinName = latinName || isAsciiLetter(c);
    }
    const auto named = [this](QChar c) {
        return canStartNamed(c);
    };
    const CityMatch asTyped = matchFrom<Matcher>(text, m_form, named, startsOnly);
    if (asTyped != CityMatch::None || cyrillicName || !latinName || !m_cyrillic)
        return asTyped;
    const auto latin = [this](QChar c) {
        return canStartLatin(c);
    };
    return matchFrom<CyrillicTypedMatcher>(text, m_form, latin, startsOnly);
}

CityMatch matchCitySearchText(QStringView text, QStringView form)
{
    return CitySearchForm(form.toString()).match(text);
}

quint64 searchKeyMask(QStringView text)
{
    quint64 mask = 0;
    for (const QChar c : text) {
        mask |= bitOf(folded(c));
        const QList<Romanisation> *found = romanisations().rulesOf(c);
        if (!found)
            continue;
        for (const Romanisation &rule : *found)
            for (const QString &latin : rule.latin)
                for (const QChar l : latin)
                    mask |= bitOf(l);
    }
    // The Cyrillic letters that may be typed for the Latin ones there.
    if (!std::any_of(text.begin(), text.end(), isCyrillic)) {
        for (const QList<Romanisation> &rules : romanisations().all()) {
            for (const Romanisation &rule : rules) {
                const bool found =
                    std::any_of(rule.latin.begin(), rule.latin.end(), [&](const QString &latin) {
                        return latin.isEmpty() || text.contains(latin);
                    });
                if (found)
                    for (const QChar c : rule.cyrillic)
                        mask |= bitOf(c);
            }
        }
    }
    return mask;
}

quint64 searchStartMask(QStringView text)
{
    quint64 mask = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c == blank || (at > 0 && text[at - 1] != blank))
            continue;
        mask |= bitOf(foldedLower(c));
        if (const QList<Romanisation> *rules = romanisations().rulesOf(c)) {
            for (const Romanisation &rule : *rules)
                for (const QString &latin : rule.latin)
                    mask |= latin.isEmpty() ? ~quint64(0) : bitOf(latin.front());
        } else {
            // Cyrillic letters typed for this Latin one.
            for (const QList<Romanisation> &rules : romanisations().all())
                for (const Romanisation &rule : rules)
                    for (const QString &latin : rule.latin)
                        if (latin.isEmpty() || latin.front() == c)
                            mask |= bitOf(rule.cyrillic.front());
        }
    }
    return mask;
}

quint64 searchFormMask(QStringView form)
{
    quint64 mask = 0;
    for (const QChar c : form)
        mask |= bitOf(c);
    return mask;
}

QString latinWithoutDiacritics(const QString &text)
{
    static const QHash<QChar, QString> letters = {
        {QChar(u'ł'), QStringLiteral("l")},  {QChar(u'Ł'), QStringLiteral("L")},
        {QChar(u'ø'), QStringLiteral("o")},  {QChar(u'Ø'), QStringLiteral("O")},
        {QChar(u'ß'), QStringLiteral("ss")}, {QChar(u'đ'), QStringLiteral("d")},
        {QChar(u'Đ'), QStringLiteral("D")},  {QChar(u'æ'), QStringLiteral("ae")},
        {QChar(u'Æ'), QStringLiteral("Ae")}, {QChar(u'œ'), QStringLiteral("oe")},
        {QChar(u'ı'), QStringLiteral("i")},  {QChar(u'þ'), QStringLiteral("th")},
        {QChar(u'ð'), QStringLiteral("d")},  {QChar(u'ħ'), QStringLiteral("h")},
    };
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80 || isCyrillic(c)) {
            out.append(c);
        } else if (const auto special = letters.constFind(c); special != letters.cend()) {
            out.append(*special);
        } else {
            for (const QChar part : QString(c).normalized(QString::NormalizationForm_D))
                if (part.category() != QChar::Mark_NonSpacing)
                    out.append(part);
        }
    }
    return out;
}

} // namespace nubeska
