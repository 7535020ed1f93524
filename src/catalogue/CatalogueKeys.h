#pragma once

#include <QStringView>
#include <array>

// The genre and country values stored in the catalogue's `genre` and
// `country` columns, compared exactly (bytewise, case-sensitive). A key
// ending in " Local" is a country value of its own, listed under its country.
namespace cataloguekeys {

inline constexpr std::array<const char*, 10> kGenres = {
    "News", "Entertainment", "Lifestyle", "Music", "Movies",
    "Games", "Sport", "Kids", "Shopping", "Other",
};

inline constexpr std::array<const char*, 19> kCountries = {
    "Argentina", "Canada", "Canada Local", "France", "France Local",
    "Germany", "Germany Local", "India", "Italy", "Italy Local",
    "Japan", "Netherlands", "Netherlands Local", "Russia", "Spain",
    "Spain Local", "United Kingdom", "USA", "USA Local",
};

// The genre of channels whose own category matches no other key.
inline constexpr const char* kOtherGenre = "Other";

bool IsGenre(QStringView key);
bool IsCountry(QStringView key);

} // namespace cataloguekeys
