<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl">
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
        <translation>%1 godz. %2 min</translation>
    </message>
    <message>
        <source>no value yet</source>
        <translation>jeszcze brak wartości</translation>
    </message>
    <message>
        <source>stale</source>
        <translation>nieaktualne</translation>
    </message>
    <message>
        <source>stale for %1</source>
        <translation>nieaktualne od %1</translation>
    </message>
    <message>
        <source>unknown to the server</source>
        <translation>nieznane serwerowi</translation>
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
        <translation>Wykresy logiki</translation>
    </message>
    <message>
        <source>Tank level</source>
        <translation>Poziom w zbiorniku</translation>
    </message>
    <message>
        <source>Source pump activity</source>
        <translation>Praca pompy źródłowej</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Wstecz</translation>
    </message>
</context>
<context>
    <name>logicVisualizationPage</name>
    <message>
        <source>Logic Visualization</source>
        <translation>Wizualizacja logiki</translation>
    </message>
    <message>
        <source>Pump running</source>
        <translation>Pompa pracuje</translation>
    </message>
    <message>
        <source>Pump stopped</source>
        <translation>Pompa zatrzymana</translation>
    </message>
    <message>
        <source>Valve open</source>
        <translation>Zawór otwarty</translation>
    </message>
    <message>
        <source>Valve closed</source>
        <translation>Zawór zamknięty</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Wstecz</translation>
    </message>
    <message>
        <source>Source power:</source>
        <translation>Moc źródła:</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Ustaw</translation>
    </message>
</context>
<context>
    <name>mainPage</name>
    <message>
        <source>Demo Project</source>
        <translation>Projekt demonstracyjny</translation>
    </message>
    <message>
        <source>VeZED %1</source>
        <translation>VeZED %1</translation>
    </message>
    <message>
        <source>Plant</source>
        <translation>Instalacja</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ustawienia</translation>
    </message>
    <message>
        <source>Profile Informations</source>
        <translation>Informacje o profilu</translation>
    </message>
    <message>
        <source>Language Management</source>
        <translation>Zarządzanie językami</translation>
    </message>
    <message>
        <source>Communication Statistics</source>
        <translation>Statystyki komunikacji</translation>
    </message>
    <message>
        <source>Profiles Management</source>
        <translation>Zarządzanie profilami</translation>
    </message>
    <message>
        <source>Logic Visualization</source>
        <translation>Wizualizacja logiki</translation>
    </message>
    <message>
        <source>Project Update</source>
        <translation>Aktualizacja projektu</translation>
    </message>
    <message>
        <source>Logic Charts</source>
        <translation>Wykresy logiki</translation>
    </message>
    <message>
        <source>Global Application Settings</source>
        <translation>Globalne ustawienia aplikacji</translation>
    </message>
    <message>
        <source>Authorization</source>
        <translation>Autoryzacja</translation>
    </message>
    <message>
        <source>Current Profile Settings</source>
        <translation>Ustawienia bieżącego profilu</translation>
    </message>
</context>
<context>
    <name>profilePage</name>
    <message>
        <source>Profile Informations</source>
        <translation>Informacje o profilu</translation>
    </message>
    <message>
        <source>Profile Name:</source>
        <translation>Nazwa profilu:</translation>
    </message>
    <message>
        <source>Project Name:</source>
        <translation>Nazwa projektu:</translation>
    </message>
    <message>
        <source>Project Version:</source>
        <translation>Wersja projektu:</translation>
    </message>
    <message>
        <source>The Newest Available Version:</source>
        <translation>Najnowsza dostępna wersja:</translation>
    </message>
    <message>
        <source>Project Author:</source>
        <translation>Autor projektu:</translation>
    </message>
    <message>
        <source>Project Creation Date:</source>
        <translation>Data utworzenia projektu:</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Wstecz</translation>
    </message>
</context>
<context>
    <name>statisticsPage</name>
    <message>
        <source>Not Read</source>
        <translation>Nie odczytano</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Błąd</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Nieokreślony</translation>
    </message>
    <message>
        <source>Access Denied</source>
        <translation>Dostęp zabroniony</translation>
    </message>
    <message>
        <source>Access Granted</source>
        <translation>Dostęp przyznany</translation>
    </message>
    <message>
        <source>Not Known</source>
        <translation>Nieznany</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Tak</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Communication Statistics</source>
        <translation>Statystyki komunikacji</translation>
    </message>
    <message>
        <source>Last Communication Status:</source>
        <translation>Ostatni status komunikacji:</translation>
    </message>
    <message>
        <source>Is Communication Alarm:</source>
        <translation>Alarm komunikacji:</translation>
    </message>
    <message>
        <source>Correct Transactions:</source>
        <translation>Poprawne transakcje:</translation>
    </message>
    <message>
        <source>Failed Transactions:</source>
        <translation>Nieudane transakcje:</translation>
    </message>
    <message>
        <source>Last Correct Transaction:</source>
        <translation>Ostatnia poprawna transakcja:</translation>
    </message>
    <message>
        <source>Last Failed Transaction:</source>
        <translation>Ostatnia nieudana transakcja:</translation>
    </message>
    <message>
        <source>Authorization Status:</source>
        <translation>Status autoryzacji:</translation>
    </message>
    <message>
        <source>Can Read Variables:</source>
        <translation>Może czytać zmienne:</translation>
    </message>
    <message>
        <source>Can Write Variables:</source>
        <translation>Może zapisywać zmienne:</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Wstecz</translation>
    </message>
    <message>
        <source>Communication Lost Since:</source>
        <translation>Brak komunikacji od:</translation>
    </message>
</context>
</TS>
