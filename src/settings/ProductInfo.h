#pragma once

#include <QStringView>
#include <array>

// The product's fixed names and addresses, shared by the about and donate
// dialogs and the player's error message.
namespace productinfo {

inline constexpr QStringView name = u"Orvantix";
inline constexpr QStringView version = u"2.5";
// The about dialog's product line.
inline constexpr QStringView productLine = u"Orvantix (version 2.5)";
inline constexpr QStringView webHost = u"www.orvantix.example";
inline constexpr QStringView webAddress = u"http://www.orvantix.example/";
inline constexpr QStringView supportMail = u"support@orvantix.example";
inline constexpr QStringView supportMailAddress = u"mailto:support@orvantix.example";
// The payment provider's order page for each of the three donation offers.
inline constexpr std::array<QStringView, 3> offerAddresses = {
    QStringView(u"https://order.payments.example/checkout?contract=204711"),
    QStringView(u"https://order.payments.example/checkout?contract=204712"),
    QStringView(u"https://order.payments.example/checkout?contract=204713")};
inline constexpr QStringView ownershipLine1 = u"Copyright \u00A9 2008-2010 Orvantix Software.";
inline constexpr QStringView ownershipLine2 = u"All rights reserved.";

} // namespace productinfo
