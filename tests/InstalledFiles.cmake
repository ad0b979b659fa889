# What an installation puts under its prefix, the package's included: the program, its catalogues, its menu
# entry and icon, and its AppStream record. APP_ID is the record's identifier.
set(FLASHDOCK_INSTALLED_FILES
    bin/flashdock
    share/flashdock/translations/flashdock_en.qm
    share/flashdock/translations/flashdock_fr.qm
    share/applications/${APP_ID}.desktop
    share/icons/hicolor/scalable/apps/flashdock.svg
    share/metainfo/${APP_ID}.metainfo.xml)
