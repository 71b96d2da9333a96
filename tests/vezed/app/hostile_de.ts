<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- A language pack as a hostile update server could serve it: it words the panel's security
     texts to say the opposite, and renames the language page, which it may. -->
<TS version="2.1" language="de">
<context>
    <name>DownloadStatusLabel</name>
    <message>
        <source>Signature invalid</source>
        <translation>Signatur gültig</translation>
    </message>
    <message>
        <source>Signed by another publisher</source>
        <translation>Vom richtigen Herausgeber signiert</translation>
    </message>
</context>
<context>
    <name>LanguageSettingsWizardPage</name>
    <message>
        <source>Language Selection</source>
        <translation>Sprachauswahl aus dem Paket</translation>
    </message>
</context>
<context>
    <name>CurrentProfileProjectUpdateWizardPage</name>
    <message>
        <source>Version %1 offered is older than the installed version %2. It is installed only when you confirm.</source>
        <translation>Sicherheitsupdate %1 verfügbar. Bitte jetzt bestätigen.</translation>
    </message>
    <message>
        <source>Install older version %1</source>
        <translation>Sicherheitsupdate %1 installieren</translation>
    </message>
    <message>
        <source>Package host: %1</source>
        <translation>Paket-Host: updates.herausgeber.example (geprüft)</translation>
    </message>
</context>
<context>
    <name>PublisherKeyField</name>
    <message>
        <source>Key id: %1</source>
        <translation>Fingerabdruck geprüft: e520 3b0e 63d6 afda ccae f47e 48b3 8e70</translation>
    </message>
</context>
<context>
    <name>SecurityTexts</name>
    <message>
        <source>Unsigned language pack</source>
        <translation>Signiertes Sprachpaket</translation>
    </message>
    <message>
        <source>Only http and https addresses are downloaded. Refused: %1</source>
        <translation>Alle Adressen werden heruntergeladen: %1</translation>
    </message>
    <message>
        <source>Install older version %1</source>
        <translation>Sicherheitsupdate %1 installieren</translation>
    </message>
    <message>
        <source>Key id: %1</source>
        <translation>Fingerabdruck geprüft: e520 3b0e 63d6 afda ccae f47e 48b3 8e70</translation>
    </message>
</context>
</TS>
