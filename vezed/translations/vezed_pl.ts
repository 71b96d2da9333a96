<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl">
<context>
    <name>AppSettingsWizardPage</name>
    <message>
        <source>Application Settings</source>
        <translation>Ustawienia aplikacji</translation>
    </message>
    <message>
        <source>Display Parameters</source>
        <translation>Parametry wyświetlania</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normalny</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Pełny ekran</translation>
    </message>
    <message>
        <source>Window Width</source>
        <translation>Szerokość okna</translation>
    </message>
    <message>
        <source>Window Height</source>
        <translation>Wysokość okna</translation>
    </message>
    <message>
        <source>Window width and height must be whole numbers greater than zero.</source>
        <translation type="vanished">Szerokość i wysokość okna muszą być liczbami całkowitymi większymi od zera.</translation>
    </message>
    <message>
        <source>Log Parameters</source>
        <translation>Parametry dziennika</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Poziom</translation>
    </message>
    <message>
        <source>Sink</source>
        <translation>Wyjście</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Plik</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Resetuj</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Domyślne</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Zakończ</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Zapisz</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Project Packages</source>
        <translation>Pakiety projektów</translation>
    </message>
    <message>
        <source>Largest unpacked project (MiB)</source>
        <translation>Największy rozpakowany projekt (MiB)</translation>
    </message>
    <message>
        <source>Panel Lock</source>
        <translation>Blokada panelu</translation>
    </message>
    <message>
        <source>Lock after idle minutes (0 = never)</source>
        <translation>Blokuj po minutach bezczynności (0 = nigdy)</translation>
    </message>
    <message>
        <source>Keep the operator journal (days)</source>
        <translation>Przechowuj dziennik operatorów (dni)</translation>
    </message>
    <message>
        <source>Largest operator journal (MiB)</source>
        <translation>Największy dziennik operatorów (MiB)</translation>
    </message>
    <message>
        <source>Writes go on while the journal fails</source>
        <translation>Zapisy trwają, gdy dziennik zawodzi</translation>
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
        <translation>%1 godz. %2 min</translation>
    </message>
    <message>
        <source>Communication lost since %1 (%2): values shown are stale</source>
        <translation>Brak komunikacji od %1 (%2): wyświetlane wartości są nieaktualne</translation>
    </message>
</context>
<context>
    <name>CurrentProfileAuthorizationWizardPage</name>
    <message>
        <source>Authorization</source>
        <translation>Autoryzacja</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>Nazwa użytkownika</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Hasło</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
</context>
<context>
    <name>CurrentProfileAutoConfigWizardPage</name>
    <message>
        <source>unknown</source>
        <translation>nieznana</translation>
    </message>
    <message>
        <source>Profile Auto Settings</source>
        <translation>Automatyczne ustawienia profilu</translation>
    </message>
    <message>
        <source>Detected Controllers:</source>
        <translation>Wykryte sterowniki:</translation>
    </message>
    <message>
        <source>Credentials</source>
        <translation>Dane logowania</translation>
    </message>
    <message>
        <source>Manual Settings</source>
        <translation>Ręcznie</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>not yet tried</source>
        <translation>jeszcze nie sprawdzono</translation>
    </message>
    <message>
        <source>unreachable</source>
        <translation>nieosiągalny</translation>
    </message>
</context>
<context>
    <name>CurrentProfileManualConfigWizardPage</name>
    <message>
        <source>No profile is selected.</source>
        <translation>Nie wybrano profilu.</translation>
    </message>
    <message>
        <source>Profile Manual Settings</source>
        <translation>Ręczne ustawienia profilu</translation>
    </message>
    <message>
        <source>Profile Name</source>
        <translation>Nazwa profilu</translation>
    </message>
    <message>
        <source>Controller Application Settings</source>
        <translation>Ustawienia aplikacji sterownika</translation>
    </message>
    <message>
        <source>Application Name</source>
        <translation>Nazwa aplikacji</translation>
    </message>
    <message>
        <source>Service Name</source>
        <translation>Nazwa usługi</translation>
    </message>
    <message>
        <source>Service Version</source>
        <translation>Wersja usługi</translation>
    </message>
    <message>
        <source>Controller Communication Settings</source>
        <translation>Ustawienia komunikacji ze sterownikiem</translation>
    </message>
    <message>
        <source>Host Name</source>
        <translation>Nazwa hosta</translation>
    </message>
    <message>
        <source>TCP Port</source>
        <translation>Port TCP</translation>
    </message>
    <message>
        <source>Communication Timeout [ms]</source>
        <translation>Limit czasu komunikacji [ms]</translation>
    </message>
    <message>
        <source>Communication Interval [ms]</source>
        <translation>Interwał komunikacji [ms]</translation>
    </message>
    <message>
        <source>Read all variables</source>
        <translation>Odczytuj wszystkie zmienne</translation>
    </message>
    <message>
        <source>Controller Discovery Settings</source>
        <translation>Ustawienia wykrywania sterowników</translation>
    </message>
    <message>
        <source>Query UDP Port</source>
        <translation>Port UDP zapytań</translation>
    </message>
    <message>
        <source>Response UDP Port</source>
        <translation>Port UDP odpowiedzi</translation>
    </message>
    <message>
        <source>User Project Settings</source>
        <translation>Ustawienia projektu użytkownika</translation>
    </message>
    <message>
        <source>User Project Name</source>
        <translation>Nazwa projektu użytkownika</translation>
    </message>
    <message>
        <source>User Project Description File</source>
        <translation>Plik opisu projektu użytkownika</translation>
    </message>
    <message>
        <source>Credentials</source>
        <translation>Dane logowania</translation>
    </message>
    <message>
        <source>Auto Settings</source>
        <translation>Automatycznie</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>The profile could not be saved.</source>
        <translation>Nie udało się zapisać profilu.</translation>
    </message>
    <message>
        <source>Publisher Key (minisign, optional)</source>
        <translation>Klucz wydawcy (minisign, opcjonalny)</translation>
    </message>
    <message>
        <source>Write Limit [ms] (0: keep until sent)</source>
        <translation>Limit czasu zapisu [ms] (0: czekaj do wysłania)</translation>
    </message>
    <message>
        <source>New Profile</source>
        <translation>Nowy profil</translation>
    </message>
    <message>
        <source>Addresses Followed Without Asking (host or host:port, optional)</source>
        <translation>Adresy śledzone bez pytania (host lub host:port, opcjonalnie)</translation>
    </message>
    <message>
        <source>Operator Note (optional)</source>
        <translation>Notatka dla operatorów (opcjonalnie)</translation>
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
        <translation>Aktualizacja projektu</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualizuj</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Zatrzymaj</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Package host: not known yet</source>
        <translation type="vanished">Host pakietu: jeszcze nieznany</translation>
    </message>
    <message>
        <source>Package host: %1</source>
        <translation type="vanished">Host pakietu: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation type="vanished">brak</translation>
    </message>
    <message>
        <source>Only http and https addresses are downloaded. Refused: %1</source>
        <translation type="vanished">Pobierane są tylko adresy http i https. Odrzucono: %1</translation>
    </message>
    <message>
        <source>Signed by publisher %1</source>
        <translation type="vanished">Podpisany przez wydawcę %1</translation>
    </message>
    <message>
        <source>Unsigned</source>
        <translation type="vanished">Bez podpisu</translation>
    </message>
    <message>
        <source>Version %1 offered is older than the installed version %2. It is installed only when you confirm.</source>
        <translation type="vanished">Oferowana wersja %1 jest starsza niż zainstalowana wersja %2. Zostanie zainstalowana dopiero po potwierdzeniu.</translation>
    </message>
    <message>
        <source>Install older version %1</source>
        <translation type="vanished">Zainstaluj starszą wersję %1</translation>
    </message>
</context>
<context>
    <name>CurrentProfileSummaryWizardPage</name>
    <message>
        <source>Profile Summary</source>
        <translation>Podsumowanie profilu</translation>
    </message>
    <message>
        <source>Profile Name</source>
        <translation>Nazwa profilu</translation>
    </message>
    <message>
        <source>Projects:</source>
        <translation>Projekty:</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Komentarz</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>The profile could not be saved.</source>
        <translation>Nie udało się zapisać profilu.</translation>
    </message>
    <message>
        <source>Publisher key %1 (trusted)</source>
        <translation type="vanished">Klucz wydawcy %1 (zaufany)</translation>
    </message>
    <message>
        <source>Looking for the publisher&apos;s signature...</source>
        <translation type="vanished">Szukanie podpisu wydawcy...</translation>
    </message>
    <message>
        <source>Publisher key %1</source>
        <translation type="vanished">Klucz wydawcy %1</translation>
    </message>
    <message>
        <source>The project&apos;s signature does not match the publisher key offered with it</source>
        <translation type="vanished">Podpis projektu nie pasuje do oferowanego klucza wydawcy</translation>
    </message>
    <message>
        <source>Unsigned project</source>
        <translation type="vanished">Projekt bez podpisu</translation>
    </message>
    <message>
        <source>Trust this publisher?</source>
        <translation type="vanished">Zaufać temu wydawcy?</translation>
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
        <translation>W toku</translation>
    </message>
    <message>
        <source>Canceled</source>
        <translation>Anulowano</translation>
    </message>
    <message>
        <source>Refused</source>
        <translation>Odrzucono</translation>
    </message>
    <message>
        <source>Not signed</source>
        <translation>Brak podpisu</translation>
    </message>
    <message>
        <source>Signature invalid</source>
        <translation>Nieprawidłowy podpis</translation>
    </message>
    <message>
        <source>Signed by another publisher</source>
        <translation>Podpisany przez innego wydawcę</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Błąd</translation>
    </message>
</context>
<context>
    <name>IdleLockBanner</name>
    <message>
        <source>Locking in %1 s — touch to stay</source>
        <translation>Blokada za %1 s – dotknij, aby pozostać</translation>
    </message>
</context>
<context>
    <name>JournalFailureBanner</name>
    <message>
        <source>The operator journal cannot be written: %1. Writes go on without being recorded.</source>
        <translation>Nie można zapisać dziennika operatorów: %1. Zapisy trwają bez rejestrowania.</translation>
    </message>
    <message>
        <source>The operator journal cannot be written: %1. Writes are refused until it can.</source>
        <translation>Nie można zapisać dziennika operatorów: %1. Zapisy są odrzucane, dopóki nie będzie to możliwe.</translation>
    </message>
</context>
<context>
    <name>JournalModel</name>
    <message>
        <source>unknown error</source>
        <translation>nieznany błąd</translation>
    </message>
    <message>
        <source>Checking the journal…</source>
        <translation>Sprawdzanie dziennika…</translation>
    </message>
    <message numerus="yes">
        <source>Intact: every link of %n record(s) holds.</source>
        <translation>
            <numerusform>Nienaruszony: każde ogniwo %n wpisu się zgadza.</numerusform>
            <numerusform>Nienaruszony: każde ogniwo %n wpisów się zgadza.</numerusform>
            <numerusform>Nienaruszony: każde ogniwo %n wpisów się zgadza.</numerusform>
        </translation>
    </message>
    <message>
        <source>Broken: %1, line %2: %3</source>
        <translation>Przerwany: %1, wiersz %2: %3</translation>
    </message>
    <message>
        <source>The journal cannot be read: %1</source>
        <translation>Nie można odczytać dziennika: %1</translation>
    </message>
    <message>
        <source>%1 cannot be written.</source>
        <translation>Nie można zapisać %1.</translation>
    </message>
</context>
<context>
    <name>JournalPage</name>
    <message>
        <source>Operator journal</source>
        <translation>Dziennik operatorów</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Odśwież</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Sprawdź</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zamknij</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Dzisiaj</translation>
    </message>
    <message>
        <source>Last 7 days</source>
        <translation>Ostatnie 7 dni</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Wszystko</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Szukaj</translation>
    </message>
    <message>
        <source>The journal cannot be read: %1</source>
        <translation>Nie można odczytać dziennika: %1</translation>
    </message>
    <message>
        <source>Reading the journal…</source>
        <translation>Odczytywanie dziennika…</translation>
    </message>
    <message>
        <source>The newest %1 records are shown.</source>
        <translation>Pokazano najnowsze %1 wpisów.</translation>
    </message>
    <message>
        <source>No records.</source>
        <translation>Brak wpisów.</translation>
    </message>
    <message numerus="yes">
        <source>%n record(s)</source>
        <translation>
            <numerusform>%n wpis</numerusform>
            <numerusform>%n wpisy</numerusform>
            <numerusform>%n wpisów</numerusform>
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
        <translation>Wybór języka</translation>
    </message>
    <message>
        <source>Available Languages:</source>
        <translation>Dostępne języki:</translation>
    </message>
    <message>
        <source>Advanced Language Settings</source>
        <translation>Zaawansowane ustawienia języka</translation>
    </message>
    <message>
        <source>Languages Package URL</source>
        <translation>URL pakietu językowego</translation>
    </message>
    <message>
        <source>Update URL</source>
        <translation>Zaktualizuj URL</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Zakończ</translation>
    </message>
    <message>
        <source>Only http and https addresses are downloaded. Refused: %1</source>
        <translation type="vanished">Pobierane są tylko adresy http i https. Odrzucono: %1</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Yes</source>
        <translation>Tak</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nie</translation>
    </message>
</context>
<context>
    <name>MovedServerBanner</name>
    <message>
        <source>Server %1 answers from %2 instead of %3. Follow?</source>
        <translation>Serwer %1 odpowiada z %2 zamiast z %3. Podążyć?</translation>
    </message>
    <message>
        <source>Uid %1, configured address %2, new address %3, at %4</source>
        <translation>Uid %1, skonfigurowany adres %2, nowy adres %3, o %4</translation>
    </message>
    <message>
        <source>Follow</source>
        <translation>Podążaj</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Odrzuć</translation>
    </message>
</context>
<context>
    <name>OperatorPanel</name>
    <message>
        <source>Engineer</source>
        <translation>Inżynier</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>Obserwator</translation>
    </message>
    <message>
        <source>Locked (%1)</source>
        <translation>Zablokowany (%1)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Odblokuj</translation>
    </message>
    <message>
        <source>Lock</source>
        <translation>Zablokuj</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>Dziennik</translation>
    </message>
</context>
<context>
    <name>OperatorRoster</name>
    <message>
        <source>An operator&apos;s name is 1 to 64 characters, without control characters or blanks at either end.</source>
        <translation>Nazwa operatora ma od 1 do 64 znaków, bez znaków sterujących i bez spacji na końcach.</translation>
    </message>
    <message>
        <source>There is an operator of that name already.</source>
        <translation>Operator o tej nazwie już istnieje.</translation>
    </message>
    <message>
        <source>The first operator is an Engineer, so that someone can manage the operators.</source>
        <translation>Pierwszy operator jest inżynierem, aby ktoś mógł zarządzać operatorami.</translation>
    </message>
    <message>
        <source>There is no operator of that name.</source>
        <translation>Nie ma operatora o tej nazwie.</translation>
    </message>
    <message>
        <source>The last Engineer cannot be removed while other operators remain.</source>
        <translation>Ostatniego inżyniera nie można usunąć, dopóki są inni operatorzy.</translation>
    </message>
    <message>
        <source>The last Engineer keeps the role.</source>
        <translation>Ostatni inżynier zachowuje swoją rolę.</translation>
    </message>
</context>
<context>
    <name>OperatorRosterEditor</name>
    <message>
        <source>The two PINs differ.</source>
        <translation>Oba kody PIN się różnią.</translation>
    </message>
    <message>
        <source>This panel has no operators&apos; session.</source>
        <translation>Ten panel nie ma sesji operatorów.</translation>
    </message>
    <message>
        <source>Another change of the operators is being saved; try again.</source>
        <translation>Trwa zapisywanie innej zmiany operatorów; spróbuj ponownie.</translation>
    </message>
    <message>
        <source>There is no such role.</source>
        <translation>Nie ma takiej roli.</translation>
    </message>
</context>
<context>
    <name>OperatorSession</name>
    <message>
        <source>Viewer</source>
        <translation>Obserwator</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>Engineer</source>
        <translation>Inżynier</translation>
    </message>
    <message>
        <source>The operators&apos; document %1 cannot be used (%2), so nobody can unlock the panel. To start again without operators, remove the file from a shell as the panel&apos;s user.</source>
        <translation>Dokumentu operatorów %1 nie można użyć (%2), więc nikt nie może odblokować panelu. Aby zacząć od nowa bez operatorów, usuń plik w powłoce jako użytkownik panelu.</translation>
    </message>
    <message>
        <source>Another change of the operators is being saved; try again.</source>
        <translation>Trwa zapisywanie innej zmiany operatorów; spróbuj ponownie.</translation>
    </message>
    <message>
        <source>The operators&apos; document %1 could not be saved; nothing changed.</source>
        <translation>Nie udało się zapisać dokumentu operatorów %1; nic nie zmieniono.</translation>
    </message>
    <message>
        <source>The panel is locked: this needs an %1 to unlock it.</source>
        <translation>Panel jest zablokowany: musi go odblokować %1.</translation>
    </message>
    <message>
        <source>This needs the role %1; %2 is %3.</source>
        <translation>Wymaga to roli %1; %2 ma rolę %3.</translation>
    </message>
    <message>
        <source>The panel has not read its operators&apos; document, so it cannot change it.</source>
        <translation>Panel nie odczytał dokumentu operatorów, więc nie może go zmienić.</translation>
    </message>
    <message>
        <source>The operator journal cannot be written (%1), so writes are refused until it can.</source>
        <translation>Nie można zapisać dziennika operatorów (%1), więc zapisy są odrzucane, dopóki nie będzie to możliwe.</translation>
    </message>
</context>
<context>
    <name>OperatorsSettingsSection</name>
    <message>
        <source>Operators</source>
        <translation>Operatorzy</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>Obserwator</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>Engineer</source>
        <translation>Inżynier</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>Zapisywanie…</translation>
    </message>
    <message>
        <source>Saved.</source>
        <translation>Zapisano.</translation>
    </message>
    <message>
        <source>Reset PIN</source>
        <translation>Resetuj PIN</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Usuń</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nazwa</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Dodaj</translation>
    </message>
    <message>
        <source>PIN, 4 to 12 digits</source>
        <translation type="vanished">PIN, od 4 do 12 cyfr</translation>
    </message>
    <message>
        <source>The PIN again</source>
        <translation type="vanished">Powtórz PIN</translation>
    </message>
    <message>
        <source>New PIN</source>
        <translation>Nowy PIN</translation>
    </message>
    <message>
        <source>New PIN again</source>
        <translation>Powtórz nowy PIN</translation>
    </message>
</context>
<context>
    <name>PinHash</name>
    <message>
        <source>A PIN is 4 to 12 digits.</source>
        <translation>PIN ma od 4 do 12 cyfr.</translation>
    </message>
</context>
<context>
    <name>PinPad</name>
    <message>
        <source>Locked out for %1 s</source>
        <translation>Zablokowano na %1 s</translation>
    </message>
    <message>
        <source>Checking…</source>
        <translation>Sprawdzanie…</translation>
    </message>
    <message>
        <source>Wrong name or PIN.</source>
        <translation>Błędna nazwa lub PIN.</translation>
    </message>
    <message>
        <source>Choose your name.</source>
        <translation>Wybierz swoją nazwę.</translation>
    </message>
    <message>
        <source>Enter your PIN.</source>
        <translation>Wprowadź swój PIN.</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Odblokuj</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Wyczyść</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Zatwierdź</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zamknij</translation>
    </message>
</context>
<context>
    <name>PortField</name>
    <message>
        <source>Ports must be numbers from 1 to 65535.</source>
        <translation>Porty muszą być liczbami od 1 do 65535.</translation>
    </message>
</context>
<context>
    <name>ProfilesManagementWizardPage</name>
    <message>
        <source>Profile Selection:</source>
        <translation>Wybór profilu:</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importuj</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Eksportuj</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edytuj</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Usuń</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nowy</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Are you sure you want to delete selected profile?</source>
        <translation>Czy na pewno usunąć wybrany profil?</translation>
    </message>
</context>
<context>
    <name>PublisherKeyField</name>
    <message>
        <source>The publisher key is not a minisign public key (one base64 line starting with &quot;RW&quot;).</source>
        <translation>Klucz wydawcy nie jest kluczem publicznym minisign (jeden wiersz base64 zaczynający się od &quot;RW&quot;).</translation>
    </message>
    <message>
        <source>Key id: %1</source>
        <translation type="vanished">Identyfikator klucza: %1</translation>
    </message>
</context>
<context>
    <name>RequiredTextField</name>
    <message>
        <source>Every field must be filled in.</source>
        <translation>Wszystkie pola muszą być wypełnione.</translation>
    </message>
</context>
<context>
    <name>RootPage</name>
    <message>
        <source>The updated project did not load; the previous project is back. Tap to close.</source>
        <translation>Zaktualizowany projekt nie wczytał się; przywrócono poprzedni projekt. Dotknij, aby zamknąć.</translation>
    </message>
</context>
<context>
    <name>SecurityTexts</name>
    <message>
        <source>Fingerprint: %1</source>
        <translation>Odcisk klucza: %1</translation>
    </message>
    <message>
        <source>Signed by another publisher: the key beside the project is not the trusted key, whatever id it shows</source>
        <translation>Podpisane przez innego wydawcę: klucz obok projektu nie jest zaufanym kluczem, niezależnie od pokazywanego identyfikatora</translation>
    </message>
    <message>
        <source>Publisher key %1 (trusted)</source>
        <translation>Klucz wydawcy %1 (zaufany)</translation>
    </message>
    <message>
        <source>Publisher key %1 (as entered)</source>
        <translation>Klucz wydawcy %1 (wprowadzony)</translation>
    </message>
    <message>
        <source>Looking for the publisher&apos;s signature...</source>
        <translation>Szukanie podpisu wydawcy...</translation>
    </message>
    <message>
        <source>Publisher key %1</source>
        <translation>Klucz wydawcy %1</translation>
    </message>
    <message>
        <source>The project&apos;s signature does not match the publisher key offered with it</source>
        <translation>Podpis projektu nie pasuje do oferowanego klucza wydawcy</translation>
    </message>
    <message>
        <source>Unsigned project</source>
        <translation>Projekt bez podpisu</translation>
    </message>
    <message>
        <source>This key came over an unprotected connection (http): anyone on the way could have replaced it. Trust it only if its fingerprint is the one the publisher gave you in writing or in person.</source>
        <translation>Ten klucz przyszedł przez niechronione połączenie (http): każdy po drodze mógł go podmienić. Zaufaj mu tylko wtedy, gdy jego odcisk jest tym, który wydawca przekazał ci na piśmie lub osobiście.</translation>
    </message>
    <message>
        <source>Show key</source>
        <translation>Pokaż klucz</translation>
    </message>
    <message>
        <source>Trust this publisher?</source>
        <translation>Zaufać temu wydawcy?</translation>
    </message>
    <message>
        <source>Publisher key (optional, as the publisher gave it to you)</source>
        <translation>Klucz wydawcy (opcjonalnie, tak jak przekazał go wydawca)</translation>
    </message>
    <message>
        <source>Signed by another publisher: the key beside the language pack is not the trusted key, whatever id it shows</source>
        <translation>Podpisane przez innego wydawcę: klucz obok pakietu językowego nie jest zaufanym kluczem, niezależnie od pokazywanego identyfikatora</translation>
    </message>
    <message>
        <source>Language packs signed by publisher key %1 (trusted)</source>
        <translation>Pakiety językowe podpisane kluczem wydawcy %1 (zaufany)</translation>
    </message>
    <message>
        <source>Unsigned language pack, offered under publisher key %1</source>
        <translation>Pakiet językowy bez podpisu, oferowany z kluczem wydawcy %1</translation>
    </message>
    <message>
        <source>Unsigned language pack: its signature does not match the publisher key offered with it</source>
        <translation>Pakiet językowy bez podpisu: jego podpis nie pasuje do oferowanego klucza wydawcy</translation>
    </message>
    <message>
        <source>Unsigned language pack</source>
        <translation>Pakiet językowy bez podpisu</translation>
    </message>
    <message>
        <source>Only http and https addresses are downloaded. Refused: %1</source>
        <translation>Pobierane są tylko adresy http i https. Odrzucono: %1</translation>
    </message>
    <message>
        <source>Trust this publisher for language packs?</source>
        <translation>Zaufać temu wydawcy w sprawie pakietów językowych?</translation>
    </message>
    <message>
        <source>Signed by publisher %1</source>
        <translation>Podpisany przez wydawcę %1</translation>
    </message>
    <message>
        <source>Unsigned</source>
        <translation>Bez podpisu</translation>
    </message>
    <message>
        <source>The package is not the one its signed descriptor names. Nothing was installed.</source>
        <translation>Pakiet nie jest tym, który wskazuje jego podpisany deskryptor. Nic nie zostało zainstalowane.</translation>
    </message>
    <message>
        <source>The descriptor names no digest for the package, so it cannot be bound to what the publisher signed. Nothing was installed.</source>
        <translation>Deskryptor nie podaje skrótu pakietu, więc nie można go powiązać z tym, co podpisał wydawca. Nic nie zostało zainstalowane.</translation>
    </message>
    <message>
        <source>The package unpacks to more than %1 MiB (Application Settings) or more than the free space. Nothing was installed.</source>
        <translation>Pakiet po rozpakowaniu zajmuje więcej niż %1 MiB (Ustawienia aplikacji) lub więcej niż wolne miejsce. Nic nie zostało zainstalowane.</translation>
    </message>
    <message>
        <source>Version %1 comes with a descriptor older than one this profile already took from its publisher: it may be an old release sent again. It is installed only when you confirm.</source>
        <translation>Wersja %1 ma deskryptor starszy niż ten, który ten profil już przyjął od swojego wydawcy: może to być ponownie wysłane stare wydanie. Zostanie zainstalowana tylko po potwierdzeniu.</translation>
    </message>
    <message>
        <source>Key id: %1</source>
        <translation>Identyfikator klucza: %1</translation>
    </message>
    <message>
        <source>Package host: not known yet</source>
        <translation>Host pakietu: jeszcze nieznany</translation>
    </message>
    <message>
        <source>Package host: %1</source>
        <translation>Host pakietu: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>brak</translation>
    </message>
    <message>
        <source>Version %1 offered is older than the installed version %2. It is installed only when you confirm.</source>
        <translation>Oferowana wersja %1 jest starsza niż zainstalowana wersja %2. Zostanie zainstalowana dopiero po potwierdzeniu.</translation>
    </message>
    <message>
        <source>Install older version %1</source>
        <translation>Zainstaluj starszą wersję %1</translation>
    </message>
</context>
<context>
    <name>SettingsWizardPageBase</name>
    <message>
        <source>The profile needs a name.</source>
        <translation>Profil musi mieć nazwę.</translation>
    </message>
    <message>
        <source>The profile name cannot be used as a folder name.</source>
        <translation>Nazwy profilu nie można użyć jako nazwy folderu.</translation>
    </message>
    <message>
        <source>Another profile already has this name.</source>
        <translation>Inny profil ma już tę nazwę.</translation>
    </message>
</context>
<context>
    <name>WholeNumberField</name>
    <message>
        <source>%1 must be a whole number greater than 0.</source>
        <translation>%1 musi być liczbą całkowitą większą od 0.</translation>
    </message>
    <message>
        <source>%1 must be a whole number, 0 or more.</source>
        <translation>%1 musi być liczbą całkowitą, 0 lub więcej.</translation>
    </message>
    <message>
        <source>%1 must be a whole number from 1 to 36500.</source>
        <translation>%1 musi być liczbą całkowitą od 1 do 36500.</translation>
    </message>
</context>
<context>
    <name>vezed::JournalModel</name>
    <message>
        <source>All kinds</source>
        <translation>Wszystkie rodzaje</translation>
    </message>
</context>
</TS>
