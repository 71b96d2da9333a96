<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AppSettingsWizardPage</name>
    <message>
        <source>Application Settings</source>
        <translation>Anwendungseinstellungen</translation>
    </message>
    <message>
        <source>Display Parameters</source>
        <translation>Anzeigeparameter</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Window Width</source>
        <translation>Fensterbreite</translation>
    </message>
    <message>
        <source>Window Height</source>
        <translation>Fensterhöhe</translation>
    </message>
    <message>
        <source>Window width and height must be whole numbers greater than zero.</source>
        <translation type="vanished">Fensterbreite und -höhe müssen ganze Zahlen größer als null sein.</translation>
    </message>
    <message>
        <source>Log Parameters</source>
        <translation>Protokollparameter</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Stufe</translation>
    </message>
    <message>
        <source>Sink</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Project Packages</source>
        <translation>Projektpakete</translation>
    </message>
    <message>
        <source>Largest unpacked project (MiB)</source>
        <translation>Größtes entpacktes Projekt (MiB)</translation>
    </message>
    <message>
        <source>Panel Lock</source>
        <translation>Bediensperre</translation>
    </message>
    <message>
        <source>Lock after idle minutes (0 = never)</source>
        <translation>Sperren nach Leerlauf in Minuten (0 = nie)</translation>
    </message>
    <message>
        <source>Keep the operator journal (days)</source>
        <translation>Bedienerjournal aufbewahren (Tage)</translation>
    </message>
    <message>
        <source>Largest operator journal (MiB)</source>
        <translation>Größtes Bedienerjournal (MiB)</translation>
    </message>
    <message>
        <source>Writes go on while the journal fails</source>
        <translation>Schreiben geht weiter, wenn das Journal ausfällt</translation>
    </message>
</context>
<context>
    <name>CommunicationBanner</name>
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
        <source>Communication lost since %1 (%2): values shown are stale</source>
        <translation>Kommunikation unterbrochen seit %1 (%2): die angezeigten Werte sind veraltet</translation>
    </message>
</context>
<context>
    <name>CurrentProfileAuthorizationWizardPage</name>
    <message>
        <source>Authorization</source>
        <translation>Autorisierung</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>CurrentProfileAutoConfigWizardPage</name>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Profile Auto Settings</source>
        <translation>Automatische Profileinstellungen</translation>
    </message>
    <message>
        <source>Detected Controllers:</source>
        <translation>Erkannte Steuerungen:</translation>
    </message>
    <message>
        <source>Credentials</source>
        <translation>Zugangsdaten</translation>
    </message>
    <message>
        <source>Manual Settings</source>
        <translation>Manuell</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>not yet tried</source>
        <translation>noch nicht versucht</translation>
    </message>
    <message>
        <source>unreachable</source>
        <translation>nicht erreichbar</translation>
    </message>
</context>
<context>
    <name>CurrentProfileManualConfigWizardPage</name>
    <message>
        <source>No profile is selected.</source>
        <translation>Kein Profil ausgewählt.</translation>
    </message>
    <message>
        <source>Profile Manual Settings</source>
        <translation>Manuelle Profileinstellungen</translation>
    </message>
    <message>
        <source>Profile Name</source>
        <translation>Profilname</translation>
    </message>
    <message>
        <source>Controller Application Settings</source>
        <translation>Einstellungen der Steuerungsanwendung</translation>
    </message>
    <message>
        <source>Application Name</source>
        <translation>Anwendungsname</translation>
    </message>
    <message>
        <source>Service Name</source>
        <translation>Dienstname</translation>
    </message>
    <message>
        <source>Service Version</source>
        <translation>Dienstversion</translation>
    </message>
    <message>
        <source>Controller Communication Settings</source>
        <translation>Kommunikationseinstellungen der Steuerung</translation>
    </message>
    <message>
        <source>Host Name</source>
        <translation>Hostname</translation>
    </message>
    <message>
        <source>TCP Port</source>
        <translation>TCP-Port</translation>
    </message>
    <message>
        <source>Communication Timeout [ms]</source>
        <translation>Kommunikations-Timeout [ms]</translation>
    </message>
    <message>
        <source>Communication Interval [ms]</source>
        <translation>Kommunikationsintervall [ms]</translation>
    </message>
    <message>
        <source>Read all variables</source>
        <translation>Alle Variablen lesen</translation>
    </message>
    <message>
        <source>Controller Discovery Settings</source>
        <translation>Einstellungen der Steuerungssuche</translation>
    </message>
    <message>
        <source>Query UDP Port</source>
        <translation>UDP-Port für Anfragen</translation>
    </message>
    <message>
        <source>Response UDP Port</source>
        <translation>UDP-Port für Antworten</translation>
    </message>
    <message>
        <source>User Project Settings</source>
        <translation>Einstellungen des Benutzerprojekts</translation>
    </message>
    <message>
        <source>User Project Name</source>
        <translation>Name des Benutzerprojekts</translation>
    </message>
    <message>
        <source>User Project Description File</source>
        <translation>Beschreibungsdatei des Benutzerprojekts</translation>
    </message>
    <message>
        <source>Credentials</source>
        <translation>Zugangsdaten</translation>
    </message>
    <message>
        <source>Auto Settings</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The profile could not be saved.</source>
        <translation>Das Profil konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Publisher Key (minisign, optional)</source>
        <translation>Herausgeberschlüssel (minisign, optional)</translation>
    </message>
    <message>
        <source>Write Limit [ms] (0: keep until sent)</source>
        <translation>Schreibfrist [ms] (0: bis zum Senden behalten)</translation>
    </message>
    <message>
        <source>New Profile</source>
        <translation>Neues Profil</translation>
    </message>
    <message>
        <source>Addresses Followed Without Asking (host or host:port, optional)</source>
        <translation>Ohne Rückfrage gefolgte Adressen (Host oder Host:Port, optional)</translation>
    </message>
    <message>
        <source>Operator Note (optional)</source>
        <translation>Hinweis für die Bediener (optional)</translation>
    </message>
</context>
<context>
    <name>CurrentProfileProjectUpdateWizardPage</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Project Update</source>
        <translation>Projektaktualisierung</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Package host: not known yet</source>
        <translation type="vanished">Paket-Host: noch unbekannt</translation>
    </message>
    <message>
        <source>Package host: %1</source>
        <translation type="vanished">Paket-Host: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation type="vanished">keiner</translation>
    </message>
    <message>
        <source>Only http and https addresses are downloaded. Refused: %1</source>
        <translation type="vanished">Es werden nur http- und https-Adressen heruntergeladen. Abgelehnt: %1</translation>
    </message>
    <message>
        <source>Signed by publisher %1</source>
        <translation type="vanished">Signiert vom Herausgeber %1</translation>
    </message>
    <message>
        <source>Unsigned</source>
        <translation type="vanished">Unsigniert</translation>
    </message>
    <message>
        <source>Version %1 offered is older than the installed version %2. It is installed only when you confirm.</source>
        <translation type="vanished">Die angebotene Version %1 ist älter als die installierte Version %2. Sie wird nur nach Ihrer Bestätigung installiert.</translation>
    </message>
    <message>
        <source>Install older version %1</source>
        <translation type="vanished">Ältere Version %1 installieren</translation>
    </message>
</context>
<context>
    <name>CurrentProfileSummaryWizardPage</name>
    <message>
        <source>Profile Summary</source>
        <translation>Profilübersicht</translation>
    </message>
    <message>
        <source>Profile Name</source>
        <translation>Profilname</translation>
    </message>
    <message>
        <source>Projects:</source>
        <translation>Projekte:</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Kommentar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The profile could not be saved.</source>
        <translation>Das Profil konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Publisher key %1 (trusted)</source>
        <translation type="vanished">Herausgeberschlüssel %1 (vertrauenswürdig)</translation>
    </message>
    <message>
        <source>Looking for the publisher&apos;s signature...</source>
        <translation type="vanished">Signatur des Herausgebers wird gesucht...</translation>
    </message>
    <message>
        <source>Publisher key %1</source>
        <translation type="vanished">Herausgeberschlüssel %1</translation>
    </message>
    <message>
        <source>The project&apos;s signature does not match the publisher key offered with it</source>
        <translation type="vanished">Die Signatur des Projekts passt nicht zum angebotenen Herausgeberschlüssel</translation>
    </message>
    <message>
        <source>Unsigned project</source>
        <translation type="vanished">Unsigniertes Projekt</translation>
    </message>
    <message>
        <source>Trust this publisher?</source>
        <translation type="vanished">Diesem Herausgeber vertrauen?</translation>
    </message>
</context>
<context>
    <name>DownloadStatusLabel</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Refused</source>
        <translation>Abgelehnt</translation>
    </message>
    <message>
        <source>Not signed</source>
        <translation>Nicht signiert</translation>
    </message>
    <message>
        <source>Signature invalid</source>
        <translation>Signatur ungültig</translation>
    </message>
    <message>
        <source>Signed by another publisher</source>
        <translation>Von einem anderen Herausgeber signiert</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>IdleLockBanner</name>
    <message>
        <source>Locking in %1 s — touch to stay</source>
        <translation>Sperre in %1 s – berühren, um zu bleiben</translation>
    </message>
</context>
<context>
    <name>JournalFailureBanner</name>
    <message>
        <source>The operator journal cannot be written: %1. Writes go on without being recorded.</source>
        <translation>Das Bedienerjournal kann nicht geschrieben werden: %1. Schreibvorgänge gehen ohne Aufzeichnung weiter.</translation>
    </message>
    <message>
        <source>The operator journal cannot be written: %1. Writes are refused until it can.</source>
        <translation>Das Bedienerjournal kann nicht geschrieben werden: %1. Schreibvorgänge werden abgelehnt, bis es wieder geht.</translation>
    </message>
</context>
<context>
    <name>JournalModel</name>
    <message>
        <source>unknown error</source>
        <translation>unbekannter Fehler</translation>
    </message>
    <message>
        <source>Checking the journal…</source>
        <translation>Das Journal wird geprüft…</translation>
    </message>
    <message numerus="yes">
        <source>Intact: every link of %n record(s) holds.</source>
        <translation>
            <numerusform>Intakt: jede Verknüpfung des %n Eintrags hält.</numerusform>
            <numerusform>Intakt: jede Verknüpfung der %n Einträge hält.</numerusform>
        </translation>
    </message>
    <message>
        <source>Broken: %1, line %2: %3</source>
        <translation>Unterbrochen: %1, Zeile %2: %3</translation>
    </message>
    <message>
        <source>The journal cannot be read: %1</source>
        <translation>Das Journal kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>%1 cannot be written.</source>
        <translation>%1 kann nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>JournalPage</name>
    <message>
        <source>Operator journal</source>
        <translation>Bedienerjournal</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Prüfen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>Last 7 days</source>
        <translation>Letzte 7 Tage</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>The journal cannot be read: %1</source>
        <translation>Das Journal kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Reading the journal…</source>
        <translation>Das Journal wird gelesen…</translation>
    </message>
    <message>
        <source>The newest %1 records are shown.</source>
        <translation>Die neuesten %1 Einträge werden gezeigt.</translation>
    </message>
    <message>
        <source>No records.</source>
        <translation>Keine Einträge.</translation>
    </message>
    <message numerus="yes">
        <source>%n record(s)</source>
        <translation>
            <numerusform>%n Eintrag</numerusform>
            <numerusform>%n Einträge</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LanguageSettingsWizardPage</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Language Selection</source>
        <translation>Sprachauswahl</translation>
    </message>
    <message>
        <source>Available Languages:</source>
        <translation>Verfügbare Sprachen:</translation>
    </message>
    <message>
        <source>Advanced Language Settings</source>
        <translation>Erweiterte Spracheinstellungen</translation>
    </message>
    <message>
        <source>Languages Package URL</source>
        <translation>URL des Sprachpakets</translation>
    </message>
    <message>
        <source>Update URL</source>
        <translation>URL aktualisieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Only http and https addresses are downloaded. Refused: %1</source>
        <translation type="vanished">Es werden nur http- und https-Adressen heruntergeladen. Abgelehnt: %1</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>MovedServerBanner</name>
    <message>
        <source>Server %1 answers from %2 instead of %3. Follow?</source>
        <translation>Server %1 antwortet von %2 statt von %3. Folgen?</translation>
    </message>
    <message>
        <source>Uid %1, configured address %2, new address %3, at %4</source>
        <translation>Uid %1, eingestellte Adresse %2, neue Adresse %3, um %4</translation>
    </message>
    <message>
        <source>Follow</source>
        <translation>Folgen</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Verwerfen</translation>
    </message>
</context>
<context>
    <name>OperatorPanel</name>
    <message>
        <source>Engineer</source>
        <translation>Ingenieur</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Bediener</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>Beobachter</translation>
    </message>
    <message>
        <source>Locked (%1)</source>
        <translation>Gesperrt (%1)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Entsperren</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Sperren</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>Journal</translation>
    </message>
</context>
<context>
    <name>OperatorRoster</name>
    <message>
        <source>An operator&apos;s name is 1 to 64 characters, without control characters or blanks at either end.</source>
        <translation>Der Name eines Bedieners hat 1 bis 64 Zeichen, ohne Steuerzeichen und ohne Leerzeichen an den Enden.</translation>
    </message>
    <message>
        <source>There is an operator of that name already.</source>
        <translation>Es gibt bereits einen Bediener dieses Namens.</translation>
    </message>
    <message>
        <source>The first operator is an Engineer, so that someone can manage the operators.</source>
        <translation>Der erste Bediener ist ein Ingenieur, damit jemand die Bediener verwalten kann.</translation>
    </message>
    <message>
        <source>There is no operator of that name.</source>
        <translation>Es gibt keinen Bediener dieses Namens.</translation>
    </message>
    <message>
        <source>The last Engineer cannot be removed while other operators remain.</source>
        <translation>Der letzte Ingenieur kann nicht entfernt werden, solange es andere Bediener gibt.</translation>
    </message>
    <message>
        <source>The last Engineer keeps the role.</source>
        <translation>Der letzte Ingenieur behält seine Rolle.</translation>
    </message>
</context>
<context>
    <name>OperatorRosterEditor</name>
    <message>
        <source>The two PINs differ.</source>
        <translation>Die beiden PINs stimmen nicht überein.</translation>
    </message>
    <message>
        <source>This panel has no operators&apos; session.</source>
        <translation>Dieses Panel hat keine Bedienersitzung.</translation>
    </message>
    <message>
        <source>Another change of the operators is being saved; try again.</source>
        <translation>Eine andere Änderung der Bediener wird gerade gespeichert; bitte erneut versuchen.</translation>
    </message>
    <message>
        <source>There is no such role.</source>
        <translation>Diese Rolle gibt es nicht.</translation>
    </message>
</context>
<context>
    <name>OperatorSession</name>
    <message>
        <source>Viewer</source>
        <translation>Beobachter</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Bediener</translation>
    </message>
    <message>
        <source>Engineer</source>
        <translation>Ingenieur</translation>
    </message>
    <message>
        <source>The operators&apos; document %1 cannot be used (%2), so nobody can unlock the panel. To start again without operators, remove the file from a shell as the panel&apos;s user.</source>
        <translation>Das Bedienerdokument %1 ist nicht verwendbar (%2), daher kann niemand das Panel entsperren. Um ohne Bediener neu zu beginnen, entfernen Sie die Datei in einer Shell als Benutzer des Panels.</translation>
    </message>
    <message>
        <source>Another change of the operators is being saved; try again.</source>
        <translation>Eine andere Änderung der Bediener wird gerade gespeichert; bitte erneut versuchen.</translation>
    </message>
    <message>
        <source>The operators&apos; document %1 could not be saved; nothing changed.</source>
        <translation>Das Bedienerdokument %1 konnte nicht gespeichert werden; nichts wurde geändert.</translation>
    </message>
    <message>
        <source>The panel is locked: this needs an %1 to unlock it.</source>
        <translation>Das Panel ist gesperrt: dafür muss ein %1 es entsperren.</translation>
    </message>
    <message>
        <source>This needs the role %1; %2 is %3.</source>
        <translation>Dafür ist die Rolle %1 nötig; %2 ist %3.</translation>
    </message>
    <message>
        <source>The panel has not read its operators&apos; document, so it cannot change it.</source>
        <translation>Das Panel hat sein Bedienerdokument nicht gelesen und kann es daher nicht ändern.</translation>
    </message>
    <message>
        <source>The operator journal cannot be written (%1), so writes are refused until it can.</source>
        <translation>Das Bedienerjournal kann nicht geschrieben werden (%1), daher werden Schreibvorgänge abgelehnt, bis es wieder geht.</translation>
    </message>
</context>
<context>
    <name>OperatorsSettingsSection</name>
    <message>
        <source>Operators</source>
        <translation>Bediener</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>Beobachter</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Bediener</translation>
    </message>
    <message>
        <source>Engineer</source>
        <translation>Ingenieur</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Wird gespeichert…</translation>
    </message>
    <message>
        <source>Saved.</source>
        <translation>Gespeichert.</translation>
    </message>
    <message>
        <source>Reset PIN</source>
        <translation>PIN zurücksetzen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>PIN, 4 to 12 digits</source>
        <translation type="vanished">PIN, 4 bis 12 Ziffern</translation>
    </message>
    <message>
        <source>The PIN again</source>
        <translation type="vanished">Die PIN noch einmal</translation>
    </message>
    <message>
        <source>New PIN</source>
        <translation>Neue PIN</translation>
    </message>
    <message>
        <source>New PIN again</source>
        <translation>Neue PIN noch einmal</translation>
    </message>
</context>
<context>
    <name>PinHash</name>
    <message>
        <source>A PIN is 4 to 12 digits.</source>
        <translation>Eine PIN hat 4 bis 12 Ziffern.</translation>
    </message>
</context>
<context>
    <name>PinPad</name>
    <message>
        <source>Locked out for %1 s</source>
        <translation>Gesperrt für %1 s</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Wird geprüft…</translation>
    </message>
    <message>
        <source>Wrong name or PIN.</source>
        <translation>Falscher Name oder falsche PIN.</translation>
    </message>
    <message>
        <source>Choose your name.</source>
        <translation>Wählen Sie Ihren Namen.</translation>
    </message>
    <message>
        <source>Enter your PIN.</source>
        <translation>Geben Sie Ihre PIN ein.</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Entsperren</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>PortField</name>
    <message>
        <source>Ports must be numbers from 1 to 65535.</source>
        <translation>Ports müssen Zahlen von 1 bis 65535 sein.</translation>
    </message>
</context>
<context>
    <name>ProfilesManagementWizardPage</name>
    <message>
        <source>Profile Selection:</source>
        <translation>Profilauswahl:</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Are you sure you want to delete selected profile?</source>
        <translation>Möchten Sie das ausgewählte Profil wirklich löschen?</translation>
    </message>
</context>
<context>
    <name>PublisherKeyField</name>
    <message>
        <source>The publisher key is not a minisign public key (one base64 line starting with &quot;RW&quot;).</source>
        <translation>Der Herausgeberschlüssel ist kein öffentlicher minisign-Schlüssel (eine Base64-Zeile, die mit &quot;RW&quot; beginnt).</translation>
    </message>
    <message>
        <source>Key id: %1</source>
        <translation type="vanished">Schlüssel-ID: %1</translation>
    </message>
</context>
<context>
    <name>RequiredTextField</name>
    <message>
        <source>Every field must be filled in.</source>
        <translation>Alle Felder müssen ausgefüllt sein.</translation>
    </message>
</context>
<context>
    <name>RootPage</name>
    <message>
        <source>The updated project did not load; the previous project is back. Tap to close.</source>
        <translation>Das aktualisierte Projekt ließ sich nicht laden; das vorherige Projekt ist zurück. Zum Schließen tippen.</translation>
    </message>
</context>
<context>
    <name>SecurityTexts</name>
    <message>
        <source>Fingerprint: %1</source>
        <translation>Fingerabdruck: %1</translation>
    </message>
    <message>
        <source>Signed by another publisher: the key beside the project is not the trusted key, whatever id it shows</source>
        <translation>Von einem anderen Herausgeber signiert: Der Schlüssel neben dem Projekt ist nicht der vertrauenswürdige Schlüssel, welche ID er auch zeigt</translation>
    </message>
    <message>
        <source>Publisher key %1 (trusted)</source>
        <translation>Herausgeberschlüssel %1 (vertrauenswürdig)</translation>
    </message>
    <message>
        <source>Publisher key %1 (as entered)</source>
        <translation>Herausgeberschlüssel %1 (eingegeben)</translation>
    </message>
    <message>
        <source>Looking for the publisher&apos;s signature...</source>
        <translation>Signatur des Herausgebers wird gesucht...</translation>
    </message>
    <message>
        <source>Publisher key %1</source>
        <translation>Herausgeberschlüssel %1</translation>
    </message>
    <message>
        <source>The project&apos;s signature does not match the publisher key offered with it</source>
        <translation>Die Signatur des Projekts passt nicht zum angebotenen Herausgeberschlüssel</translation>
    </message>
    <message>
        <source>Unsigned project</source>
        <translation>Unsigniertes Projekt</translation>
    </message>
    <message>
        <source>This key came over an unprotected connection (http): anyone on the way could have replaced it. Trust it only if its fingerprint is the one the publisher gave you in writing or in person.</source>
        <translation>Dieser Schlüssel kam über eine ungeschützte Verbindung (http): Jeder auf dem Weg könnte ihn ausgetauscht haben. Vertrauen Sie ihm nur, wenn sein Fingerabdruck der ist, den Ihnen der Herausgeber schriftlich oder persönlich gegeben hat.</translation>
    </message>
    <message>
        <source>Show key</source>
        <translation>Schlüssel anzeigen</translation>
    </message>
    <message>
        <source>Trust this publisher?</source>
        <translation>Diesem Herausgeber vertrauen?</translation>
    </message>
    <message>
        <source>Publisher key (optional, as the publisher gave it to you)</source>
        <translation>Herausgeberschlüssel (optional, wie vom Herausgeber erhalten)</translation>
    </message>
    <message>
        <source>Signed by another publisher: the key beside the language pack is not the trusted key, whatever id it shows</source>
        <translation>Von einem anderen Herausgeber signiert: Der Schlüssel neben dem Sprachpaket ist nicht der vertrauenswürdige Schlüssel, welche ID er auch zeigt</translation>
    </message>
    <message>
        <source>Language packs signed by publisher key %1 (trusted)</source>
        <translation>Sprachpakete signiert mit Herausgeberschlüssel %1 (vertrauenswürdig)</translation>
    </message>
    <message>
        <source>Unsigned language pack, offered under publisher key %1</source>
        <translation>Unsigniertes Sprachpaket, angeboten unter Herausgeberschlüssel %1</translation>
    </message>
    <message>
        <source>Unsigned language pack: its signature does not match the publisher key offered with it</source>
        <translation>Unsigniertes Sprachpaket: Seine Signatur passt nicht zum angebotenen Herausgeberschlüssel</translation>
    </message>
    <message>
        <source>Unsigned language pack</source>
        <translation>Unsigniertes Sprachpaket</translation>
    </message>
    <message>
        <source>Only http and https addresses are downloaded. Refused: %1</source>
        <translation>Es werden nur http- und https-Adressen heruntergeladen. Abgelehnt: %1</translation>
    </message>
    <message>
        <source>Trust this publisher for language packs?</source>
        <translation>Diesem Herausgeber für Sprachpakete vertrauen?</translation>
    </message>
    <message>
        <source>Signed by publisher %1</source>
        <translation>Signiert vom Herausgeber %1</translation>
    </message>
    <message>
        <source>Unsigned</source>
        <translation>Unsigniert</translation>
    </message>
    <message>
        <source>The package is not the one its signed descriptor names. Nothing was installed.</source>
        <translation>Das Paket ist nicht das, welches seine signierte Beschreibung nennt. Es wurde nichts installiert.</translation>
    </message>
    <message>
        <source>The descriptor names no digest for the package, so it cannot be bound to what the publisher signed. Nothing was installed.</source>
        <translation>Die Beschreibung nennt keinen Hashwert für das Paket, daher kann es nicht an das gebunden werden, was der Herausgeber signiert hat. Es wurde nichts installiert.</translation>
    </message>
    <message>
        <source>The package unpacks to more than %1 MiB (Application Settings) or more than the free space. Nothing was installed.</source>
        <translation>Das Paket entpackt sich zu mehr als %1 MiB (Anwendungseinstellungen) oder zu mehr als dem freien Speicherplatz. Es wurde nichts installiert.</translation>
    </message>
    <message>
        <source>Version %1 comes with a descriptor older than one this profile already took from its publisher: it may be an old release sent again. It is installed only when you confirm.</source>
        <translation>Version %1 kommt mit einer Beschreibung, die älter ist als eine, die dieses Profil bereits von seinem Herausgeber übernommen hat: Es kann eine erneut gesendete alte Version sein. Sie wird nur installiert, wenn Sie bestätigen.</translation>
    </message>
    <message>
        <source>Key id: %1</source>
        <translation>Schlüssel-ID: %1</translation>
    </message>
    <message>
        <source>Package host: not known yet</source>
        <translation>Paket-Host: noch unbekannt</translation>
    </message>
    <message>
        <source>Package host: %1</source>
        <translation>Paket-Host: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keiner</translation>
    </message>
    <message>
        <source>Version %1 offered is older than the installed version %2. It is installed only when you confirm.</source>
        <translation>Die angebotene Version %1 ist älter als die installierte Version %2. Sie wird nur nach Ihrer Bestätigung installiert.</translation>
    </message>
    <message>
        <source>Install older version %1</source>
        <translation>Ältere Version %1 installieren</translation>
    </message>
</context>
<context>
    <name>SettingsWizardPageBase</name>
    <message>
        <source>The profile needs a name.</source>
        <translation>Das Profil braucht einen Namen.</translation>
    </message>
    <message>
        <source>The profile name cannot be used as a folder name.</source>
        <translation>Der Profilname kann nicht als Ordnername verwendet werden.</translation>
    </message>
    <message>
        <source>Another profile already has this name.</source>
        <translation>Ein anderes Profil hat bereits diesen Namen.</translation>
    </message>
</context>
<context>
    <name>WholeNumberField</name>
    <message>
        <source>%1 must be a whole number greater than 0.</source>
        <translation>%1 muss eine ganze Zahl größer als 0 sein.</translation>
    </message>
    <message>
        <source>%1 must be a whole number, 0 or more.</source>
        <translation>%1 muss eine ganze Zahl sein, 0 oder mehr.</translation>
    </message>
    <message>
        <source>%1 must be a whole number from 1 to 36500.</source>
        <translation>%1 muss eine ganze Zahl von 1 bis 36500 sein.</translation>
    </message>
</context>
<context>
    <name>vezed::JournalModel</name>
    <message>
        <source>All kinds</source>
        <translation>Alle Arten</translation>
    </message>
</context>
</TS>
