#pragma once
// The rule pkexec asks the password by for an installation's helper: an action of its own, named
// after the installation's folder, that runs exactly that helper and asks for the administrator's
// password every time.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace helper {

// "org.velmora.setup." followed by the folder in letters, digits and "-", and a short hash of it
// that keeps two folders' actions apart.
QString PolicyActionId(const QString &installationFolder);
// The rule's file name in pkexec's folder of rules.
QString PolicyFileName(const QString &installationFolder);
// The password dialog's texts (LNGPolicyMessage) of the shipped languages, German first. Root
// writes only these into the rule: a language file of a user's chooses among them, and one that
// says anything else gets the German text.
const QStringList &ShippedPolicyMessages();
QString ShippedPolicyMessage(const QString &fromLanguageFile);

// The rule's text; message is the password dialog's text.
QByteArray PolicyText(const QString &installationFolder, const QString &helperProgram, const QString &message);

} // namespace helper
