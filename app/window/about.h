#pragma once

#include <QString>

namespace tavlo {

inline constexpr const char* kMakerAddress = "tavlo@example.com";
// The two lines beside the logo.
inline constexpr const char* kNoticeText = "Tavlo PNG optimiser\n(c) 2026 Tavlo team";

// The known limitations, shown by the "?" button.
QString LimitationsText();
// The link that opens a mail to the maker with the subject filled in.
QString MailLink();
// Shown instead when no mail program takes the link.
QString MailAddressText();

}  // namespace tavlo
