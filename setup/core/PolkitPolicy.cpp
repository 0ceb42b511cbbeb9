/*
 * Builds the polkit rule of one installation as text in memory; nothing here writes a file. The
 * cleaned installation folder yields the action id, and both the file name and the XML take their
 * id from that one function, so they agree as long as callers pass the same folder. The dialog
 * text is a separate input: PolicyText only escapes it, so a caller has to pass it through
 * ShippedPolicyMessage first to limit it to the fixed list.
 */
#include "setup/core/PolkitPolicy.h"

#include "setup/core/SetupPaths.h"

#include <QCryptographicHash>
#include <QDir>

namespace helper {

QString PolicyActionId(const QString &installationFolder) {
  // Cleaning first makes "/opt/app/" and "/opt/app" give the same id.
  const QString folder = QDir::cleanPath(installationFolder);
  QString slug;
  for (const QChar c : folder.toLower()) {
    const bool plain =
        (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    // A run of other characters becomes one "-", and none leads: "/opt/Velmora 2" gives
    // "opt-velmora-2".
    if (plain)
      slug += c;
    else if (!slug.isEmpty() && !slug.endsWith(QLatin1Char('-')))
      slug += QLatin1Char('-');
  }
  while (slug.endsWith(QLatin1Char('-')))
    slug.chop(1);
  slug = slug.left(64);
  // Hashes the folder before lowercasing and shortening, so "/opt/App" and "/opt/app" share a slug
  // but not an id.
  const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(8);
  return QStringLiteral("org.velmora.setup.") + (slug.isEmpty() ? QString() : slug + QLatin1Char('-')) +
         QString::fromLatin1(hash);
}

const QStringList &ShippedPolicyMessages() {
  static const QStringList texts{
      QStringLiteral(
          "Das Setup der Velmora-Installation in %s verlangt das Administratorpasswort für: $(command_line)"),
      QStringLiteral("The setup of the Velmora installation in %s asks for the administrator's password to run: "
                     "$(command_line)"),
      QStringLiteral("De setup van de Velmora-installatie in %s vraagt het beheerderswachtwoord om uit te voeren: "
                     "$(command_line)"),
      QStringLiteral("La instalación de Velmora en %s pide la contraseña del administrador para ejecutar: "
                     "$(command_line)"),
      QStringLiteral("A instalação do Velmora em %s pede a senha do administrador para executar: $(command_line)"),
  };
  return texts;
}

QString ShippedPolicyMessage(const QString &fromLanguageFile) {
  // Only an exact match of the whole text counts; the fallback relies on German staying first in
  // the list.
  return ShippedPolicyMessages().contains(fromLanguageFile) ? fromLanguageFile : ShippedPolicyMessages().first();
}

QString PolicyFileName(const QString &installationFolder) {
  return PolicyActionId(installationFolder) + QStringLiteral(".policy");
}

QByteArray PolicyText(const QString &installationFolder, const QString &helperProgram, const QString &message) {
  // Escapes &, <, > and quotes, so a path or message containing them cannot break the XML.
  const auto xml = [](const QString &s) { return s.toHtmlEscaped().toUtf8(); };
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE policyconfig PUBLIC \"-//freedesktop//DTD PolicyKit Policy Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/PolicyKit/1/policyconfig.dtd\">\n"
         "<policyconfig>\n"
         "  <vendor>Velmora</vendor>\n"
         "  <action id=\"" +
         xml(PolicyActionId(installationFolder)) +
         "\">\n"
         "    <description>Velmora setup</description>\n"
         "    <message>" +
         xml(message) +
         "</message>\n"
         "    <defaults>\n"
         "      <allow_any>auth_admin</allow_any>\n"
         "      <allow_inactive>auth_admin</allow_inactive>\n"
         "      <allow_active>auth_admin</allow_active>\n"
         "    </defaults>\n"
         "    <annotate key=\"org.freedesktop.policykit.exec.path\">" +
         xml(helperProgram) +
         "</annotate>\n"
         "  </action>\n"
         "</policyconfig>\n";
}

} // namespace helper
