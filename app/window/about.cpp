/*
 * Texts and actions behind the window's help buttons: the limitations dialog and a mail link to
 * the maker. When no program takes the link, a message carrying the address is shown instead.
 */
#include "app/window/about.h"

#include "app/window/dialogs.h"
#include "app/window/main_form.h"

namespace tavlo {

// The maker's address is appended after the literal, so the text ends with it.
QString LimitationsText() {
    return QString(
               "v0.87 beta  bugs and limitations:\n"
               "\n"
               "GIF loaded as non-transparent, truecolor image\n"
               "No chunk editing and text adding\n"
               "No converting between modes\n"
               "Many files: the many-files window (drop them here) or tavlo --optimize\n"
               "Maybe more...\n"
               "However, this program is quite useful at the moment.\n"
               "\n"
               "Command line: \n"
               "Tavlo Image [/o] (/o - automatic optimization, save and exit, only for PNG)\n"
               "\n"
               "Testing is required. E-Mail to: ") +
           kMakerAddress;
}

// The subject is added to the link as a query part.
QString MailLink() {
    return QString("mailto:") + kMakerAddress + "?Subject=Tavlo v0.87 beta";
}

void MainForm::ShowLimitations() {
    dialogs_.ShowMessage(this, windowTitle(), LimitationsText(), MessageIcon::None);
}

QString MailAddressText() {
    return QString("No mail program could be started. Please write to: ") + kMakerAddress;
}

void MainForm::OpenMailLink() {
    // Without a mail program the click would seem to do nothing at all.
    if (!dialogs_.OpenUrl(MailLink())) {
        dialogs_.ShowMessage(this, windowTitle(), MailAddressText(), MessageIcon::None);
    }
}

}  // namespace tavlo
