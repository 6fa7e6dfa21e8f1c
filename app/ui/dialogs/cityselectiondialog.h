// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/citycatalogue.h"
#include "core/citysearch.h"
#include "core/places.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace toolkit {
class ModalDialog;
class ScrollView;
} // namespace toolkit

namespace nubeska {

class MenuRowText;

/// The content of the city selection dialog: one row per city, the favourites first in bold
/// red, then the other cities in bold blue, each list in the name order; a spacer; "OK" at the
/// right. The lists are fixed when it is made. Up, Down, Page Up, Page Down, Home and End move
/// the focus through the rows, keeping the focused row in view; Enter picks the focused row.
///
/// A search field above the lists (focused on opening, again with Ctrl+F) narrows both to the
/// cities matching the typed text, the ones matching at a start first, each list keeping its
/// order and colours; with nothing typed the lists are whole. From the field Enter picks the
/// first row shown and Down moves the focus into the rows; typing on a row goes on in the field.
/// Escape empties a non-empty field and otherwise closes the dialog.
///
/// Below the matching cities a third group, «Другие населённые пункты», lists the matching places
/// of the place table (at most 50, in the same row style), and the point of typed coordinates.
/// The table is read off the UI thread when the dialog opens; until it is there the cities alone
/// are searched, and the place rows follow when it is. A place that is one of the shipped cities
/// shows as that city's row. Places outside the model's area are greyed, cannot be chosen and say
/// «вне области модели».
class CitySelectionDialog : public QWidget
{
    Q_OBJECT
public:
    using Choose = std::function<void(const CityRecord &city)>;

    /// Opens the dialog over `window` for the cities of `document` and the given favourites.
    /// A tap on a city hands it to `choose` and then closes the dialog; "OK", Escape and a tap
    /// outside only close it. Without a city list nothing opens and the result is null.
    static toolkit::ModalDialog *open(QWidget *window,
                                      const std::optional<CitiesDocument> &document,
                                      const QList<qint64> &favorites, Choose choose);

    /// Every row, in the order on screen while the search field is empty.
    [[nodiscard]] const QList<MenuRowText *> &rows() const { return m_rows; }
    /// The rows of the city lists that match the search field, in their order on screen.
    [[nodiscard]] const QList<MenuRowText *> &shownRows() const { return m_shown; }
    [[nodiscard]] QLineEdit *searchField() const { return m_search; }
    /// The rows of the third group (places and a typed point) that can be chosen, in their order.
    [[nodiscard]] const QList<MenuRowText *> &placeRows() const { return m_placeRows; }
    /// The rows of the third group that cannot be chosen, outside the model's area.
    [[nodiscard]] const QList<MenuRowText *> &outsideRows() const { return m_outsideRows; }
    /// Whether the place table is there to search.
    [[nodiscard]] bool hasPlaceTable() const { return m_places != nullptr; }
    /// Shown in the place of the rows when nothing matches.
    [[nodiscard]] QLabel *noMatchLabel() const { return m_noMatch; }
    [[nodiscard]] QPushButton *okButton() const { return m_ok; }

    /// The view that scrolls the rows.
    [[nodiscard]] toolkit::ScrollView *scrollView() const { return m_scrollView; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CitySelectionDialog(const QList<CityRecord> &favoriteCities,
                        const QList<CityRecord> &otherCities);

    void addRows(const QList<CityRecord> &cities, const QString &debugPrefix, const QColor &color);
    void setPlaceTable(std::shared_ptr<const PlaceTable> table);
    /// The third group's widgets for `typed`, made hidden and not yet laid out; the positions of
    /// the shipped cities that places found are added to `matches`.
    void makePlaceRows(const QString &typed, const CitySearchQuery &query,
                       QList<qsizetype> &matches);
    void clearPlaceRows();
    void focusRow(qsizetype index);
    [[nodiscard]] qsizetype focusedRow() const;
    /// The rows the keyboard moves through: the cities shown, then the places.
    [[nodiscard]] QList<MenuRowText *> navigableRows() const;
    void setSearchField(QLineEdit *field);
    void showMatches(const QString &typed);
    bool searchKeyPressed(QKeyEvent *event);

    QList<MenuRowText *> m_rows;
    QList<MenuRowText *> m_shown;
    /// One per row, the favourites' first.
    QList<CitySearchKey> m_favoriteKeys;
    QList<CitySearchKey> m_otherKeys;
    /// The cities of the rows, in the order of m_rows.
    QList<CityRecord> m_cities;
    std::shared_ptr<const PlaceTable> m_places;
    QLabel *m_placeHeader = nullptr;
    QList<MenuRowText *> m_placeRows;
    QList<MenuRowText *> m_outsideRows;
    /// Every widget of the third group, for removal.
    QList<QWidget *> m_placeWidgets;
    QVBoxLayout *m_column = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_noMatch = nullptr;
    QPushButton *m_ok = nullptr;
    toolkit::ScrollView *m_scrollView = nullptr;
    QPointer<toolkit::ModalDialog> m_dialog;
    Choose m_choose;
};

} // namespace nubeska
