#pragma once

#include <QString>

namespace r08::forms {

// What became of a file handed to the desktop's mail composer.
enum class MailHandOff {
    Handed,      // a new message with the file attached is open for the user
    NoComposer,  // this desktop has no mail composer to hand it to
    Failed,      // the composer was there and refused (message says why)
};

struct MailResult {
    MailHandOff outcome = MailHandOff::Failed;
    QString message;
};

// Opens a new message in the desktop's mail program with `file` attached and
// `subject` filled in. The user writes and sends it there.
// Linux and other freedesktop systems: xdg-email, found on the PATH, started
// with an argument list (no shell sees the names). Windows: Simple MAPI's
// MAPISendMail, in composeMailWindows(), not written yet.
MailResult composeMail(const QString& file, const QString& subject);

// A private folder for files handed to the mail program: made for the
// current user only (0700), kept until the process ends, so that a composer
// that reads the attachment late still finds it.
QString privateMailFolder();

} // namespace r08::forms
