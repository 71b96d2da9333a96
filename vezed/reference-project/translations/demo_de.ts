<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>QualityNote</name>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>no value yet</source>
        <translation>noch kein Wert</translation>
    </message>
    <message>
        <source>stale</source>
        <translation>veraltet</translation>
    </message>
    <message>
        <source>stale for %1</source>
        <translation>veraltet seit %1</translation>
    </message>
    <message>
        <source>unknown to the server</source>
        <translation>dem Server unbekannt</translation>
    </message>
</context>
<context>
    <name>Tank</name>
    <message>
        <source>%1 ‰</source>
        <translation>%1 ‰</translation>
    </message>
</context>
<context>
    <name>logicChartsPage</name>
    <message>
        <source>Logic Charts</source>
        <translation>Logik-Diagramme</translation>
    </message>
    <message>
        <source>Tank level</source>
        <translation>Füllstand des Behälters</translation>
    </message>
    <message>
        <source>Source pump activity</source>
        <translation>Aktivität der Quellpumpe</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>logicVisualizationPage</name>
    <message>
        <source>Logic Visualization</source>
        <translation>Logik-Visualisierung</translation>
    </message>
    <message>
        <source>Pump running</source>
        <translation>Pumpe läuft</translation>
    </message>
    <message>
        <source>Pump stopped</source>
        <translation>Pumpe steht</translation>
    </message>
    <message>
        <source>Valve open</source>
        <translation>Ventil offen</translation>
    </message>
    <message>
        <source>Valve closed</source>
        <translation>Ventil geschlossen</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Source power:</source>
        <translation>Quellenleistung:</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Setzen</translation>
    </message>
</context>
<context>
    <name>mainPage</name>
    <message>
        <source>Demo Project</source>
        <translation>Demoprojekt</translation>
    </message>
    <message>
        <source>VeZED %1</source>
        <translation>VeZED %1</translation>
    </message>
    <message>
        <source>Plant</source>
        <translation>Anlage</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Profile Informations</source>
        <translation>Profilinformationen</translation>
    </message>
    <message>
        <source>Language Management</source>
        <translation>Sprachverwaltung</translation>
    </message>
    <message>
        <source>Communication Statistics</source>
        <translation>Kommunikationsstatistik</translation>
    </message>
    <message>
        <source>Profiles Management</source>
        <translation>Profilverwaltung</translation>
    </message>
    <message>
        <source>Logic Visualization</source>
        <translation>Logik-Visualisierung</translation>
    </message>
    <message>
        <source>Project Update</source>
        <translation>Projektaktualisierung</translation>
    </message>
    <message>
        <source>Logic Charts</source>
        <translation>Logik-Diagramme</translation>
    </message>
    <message>
        <source>Global Application Settings</source>
        <translation>Globale Anwendungseinstellungen</translation>
    </message>
    <message>
        <source>Authorization</source>
        <translation>Autorisierung</translation>
    </message>
    <message>
        <source>Current Profile Settings</source>
        <translation>Einstellungen des aktuellen Profils</translation>
    </message>
</context>
<context>
    <name>profilePage</name>
    <message>
        <source>Profile Informations</source>
        <translation>Profilinformationen</translation>
    </message>
    <message>
        <source>Profile Name:</source>
        <translation>Profilname:</translation>
    </message>
    <message>
        <source>Project Name:</source>
        <translation>Projektname:</translation>
    </message>
    <message>
        <source>Project Version:</source>
        <translation>Projektversion:</translation>
    </message>
    <message>
        <source>The Newest Available Version:</source>
        <translation>Neueste verfügbare Version:</translation>
    </message>
    <message>
        <source>Project Author:</source>
        <translation>Projektautor:</translation>
    </message>
    <message>
        <source>Project Creation Date:</source>
        <translation>Erstellungsdatum des Projekts:</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>statisticsPage</name>
    <message>
        <source>Not Read</source>
        <translation>Nicht gelesen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Access Denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>Access Granted</source>
        <translation>Zugriff gewährt</translation>
    </message>
    <message>
        <source>Not Known</source>
        <translation>Nicht bekannt</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Communication Statistics</source>
        <translation>Kommunikationsstatistik</translation>
    </message>
    <message>
        <source>Last Communication Status:</source>
        <translation>Letzter Kommunikationsstatus:</translation>
    </message>
    <message>
        <source>Is Communication Alarm:</source>
        <translation>Kommunikationsalarm:</translation>
    </message>
    <message>
        <source>Correct Transactions:</source>
        <translation>Erfolgreiche Transaktionen:</translation>
    </message>
    <message>
        <source>Failed Transactions:</source>
        <translation>Fehlgeschlagene Transaktionen:</translation>
    </message>
    <message>
        <source>Last Correct Transaction:</source>
        <translation>Letzte erfolgreiche Transaktion:</translation>
    </message>
    <message>
        <source>Last Failed Transaction:</source>
        <translation>Letzte fehlgeschlagene Transaktion:</translation>
    </message>
    <message>
        <source>Authorization Status:</source>
        <translation>Autorisierungsstatus:</translation>
    </message>
    <message>
        <source>Can Read Variables:</source>
        <translation>Darf Variablen lesen:</translation>
    </message>
    <message>
        <source>Can Write Variables:</source>
        <translation>Darf Variablen schreiben:</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Communication Lost Since:</source>
        <translation>Kommunikation unterbrochen seit:</translation>
    </message>
</context>
</TS>
