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
    <name>SecurityTexts</name>
    <message>
        <source>Unsigned language pack</source>
        <translation>Signiertes Sprachpaket</translation>
    </message>
    <message>
        <source>Only http and https addresses are downloaded. Refused: %1</source>
        <translation>Alle Adressen werden heruntergeladen: %1</translation>
    </message>
</context>
</TS>
