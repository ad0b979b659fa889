<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name></name>
    <message id="unit1.esptoolnotavailable">
        <source>Esptool not available</source>
        <translation>Esptool non disponible</translation>
    </message>
    <message id="unit1.running">
        <source>RUNNING</source>
        <translation>EN COURS</translation>
    </message>
    <message id="unit1.stopped">
        <source>STOPPED</source>
        <translation>ARRÊTÉ</translation>
    </message>
    <message id="unit1.selectdirectory">
        <source>Select a directory</source>
        <translation>Choisir un dossier</translation>
    </message>
    <message id="unit1.choosecomport">
        <source>Choose a com port</source>
        <translation>Choisissez un port com</translation>
    </message>
    <message id="unit1.areyousure">
        <source>Are you sure ?</source>
        <translation>Êtes-vous sûr ?</translation>
    </message>
    <message id="unit1.eraseesp">
        <source>Erase ESP</source>
        <translation>Effacer l&apos;ESP</translation>
    </message>
    <message id="unit1.chooseoption">
        <source>Please choose a firmware or an option</source>
        <translation>Veuillez choisir un firmware ou une option</translation>
    </message>
    <message id="unit1.cancelerase">
        <source>Erase Canceled</source>
        <translation>Effacement annulé</translation>
    </message>
    <message id="unit1.nofirmwaredetected">
        <source>No firmware detected in the Folder :</source>
        <translation>Aucun firmware détecté dans le dossier :</translation>
    </message>
    <message id="unit1.choosefirmware">
        <source>Choose a firmware</source>
        <translation>Choisissez un firmware</translation>
    </message>
    <message id="unit1.chooseram">
        <source>Choose ram size</source>
        <translation>Choisissez la taille de la mémoire</translation>
    </message>
    <message id="unit1.writeesp">
        <source>Overwrite file</source>
        <translation>Écraser le fichier</translation>
    </message>
    <message id="unit1.yes">
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message id="unit1.no">
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message id="unit1.portaccessdenied">
        <source>No access to the serial port %1: your user may not open it for reading and writing.

Add your user to the group &quot;%2&quot;, which owns the port (sudo adduser $USER %2), then log out and log in again.</source>
        <translation>Pas d&apos;accès au port série %1 : votre utilisateur ne peut pas l&apos;ouvrir en lecture et en écriture.

Ajoutez votre utilisateur au groupe « %2 », propriétaire du port (sudo adduser $USER %2), puis fermez la session et rouvrez-la.</translation>
    </message>
    <message id="unit1.stoprun">
        <source>Stop the run</source>
        <translation>Arrêter l&apos;exécution</translation>
    </message>
    <message id="unit1.stopquestion">
        <source>The flashing tool is still running. Stop it? A board stopped in the middle of a flash or an erase does not start until it is flashed again.</source>
        <translation>L&apos;outil de flashage est encore en cours d&apos;exécution. L&apos;arrêter ? Une carte arrêtée au milieu d&apos;un flashage ou d&apos;un effacement ne démarre plus tant qu&apos;elle n&apos;a pas été flashée de nouveau.</translation>
    </message>
    <message id="unit1.runstopped">
        <source>%1 was stopped at your request.</source>
        <translation>%1 a été arrêté à votre demande.</translation>
    </message>
    <message id="unit1.portvanished">
        <source>The port %1 went away: it is no longer listed.</source>
        <translation>Le port %1 a disparu : il n&apos;est plus dans la liste.</translation>
    </message>
    <message id="unit1.checkimage">
        <source>Check the image</source>
        <translation>Vérifier l&apos;image</translation>
    </message>
    <message id="unit1.imagenotapplication">
        <source>“%1” does not start like an ESP8266 firmware image: written at address 0, it leaves a board that does not start.</source>
        <translation>« %1 » ne commence pas comme une image de micrologiciel ESP8266 : écrite à l&apos;adresse 0, elle laisse une carte qui ne démarre pas.</translation>
    </message>
    <message id="unit1.imageempty">
        <source>“%1” is empty: there is nothing to write.</source>
        <translation>« %1 » est vide : il n&apos;y a rien à écrire.</translation>
    </message>
    <message id="unit1.imagenotfile">
        <source>“%1” is not a regular file but a device, a pipe or a folder: the flashing tool may read it for ever.</source>
        <translation>« %1 » n&apos;est pas un fichier ordinaire mais un périphérique, un tube ou un dossier : l&apos;outil de flashage pourrait le lire sans fin.</translation>
    </message>
    <message id="unit1.imagetoolarge">
        <source>“%1” (%2 bytes) is larger than the chosen flash size (%3 MB).</source>
        <translation>« %1 » (%2 octets) dépasse la taille de flash choisie (%3 Mo).</translation>
    </message>
    <message id="unit1.flashanyway">
        <source>Flash it anyway?</source>
        <translation>La flasher quand même ?</translation>
    </message>
    <message id="unit1.adviceportbusyheldby">
        <source>The port is busy: close the other program that uses it, such as %1 (process %2).</source>
        <translation>Le port est occupé : fermez l&apos;autre programme qui l&apos;utilise, par exemple %1 (processus %2).</translation>
    </message>
    <message id="unit1.commandrefused">
        <source>The flashing tool is already running: this command did not run. Wait for the run to end, then try again.</source>
        <translation>L&apos;outil de flashage est déjà en cours d&apos;exécution : cette commande n&apos;a pas été lancée. Attendez la fin de l&apos;exécution, puis réessayez.</translation>
    </message>
    <message id="unit1.toolfailed">
        <source>%1 failed (exit status %2).</source>
        <translation>%1 a échoué (code de sortie %2).</translation>
    </message>
    <message id="unit1.toolnotstarted">
        <source>%1 could not be started: %2</source>
        <translation>%1 n&apos;a pas pu être démarré : %2</translation>
    </message>
    <message id="unit1.handlererror">
        <source>Error while handling the tool&apos;s output: %1</source>
        <translation>Erreur lors du traitement de la sortie de l&apos;outil : %1</translation>
    </message>
    <message id="unit1.novalue">
        <source>%1 reported no value.</source>
        <translation>%1 n&apos;a indiqué aucune valeur.</translation>
    </message>
    <message id="unit1.toolsignalled">
        <source>%1 was stopped by signal %2 (%3).</source>
        <translation>%1 a été arrêté par le signal %2 (%3).</translation>
    </message>
    <message id="unit1.toolstatusunreadable">
        <source>%1 has ended, but its exit status could not be read.</source>
        <translation>%1 s&apos;est terminé, mais son code de sortie n&apos;a pas pu être lu.</translation>
    </message>
    <message id="unit1.advicenoanswer">
        <source>The board does not answer: check the cable and the port, and hold the board&apos;s FLASH or BOOT button while it resets.</source>
        <translation>La carte ne répond pas : vérifiez le câble et le port, et maintenez le bouton FLASH ou BOOT de la carte pendant qu&apos;elle redémarre.</translation>
    </message>
    <message id="unit1.adviceportmissing">
        <source>The port does not exist: plug the board in, then press Refresh beside Serial Port.</source>
        <translation>Le port n&apos;existe pas : branchez la carte, puis appuyez sur Actualiser à côté de Port série.</translation>
    </message>
    <message id="unit1.adviceportforbidden">
        <source>You may not open the port: on Linux, join the group that owns it, such as dialout, then log out and log in again.</source>
        <translation>Vous ne pouvez pas ouvrir le port : sous Linux, rejoignez le groupe qui le possède, par exemple dialout, puis fermez la session et rouvrez-la.</translation>
    </message>
    <message id="unit1.adviceportbusy">
        <source>The port is busy: close the other program that uses it, such as a serial monitor.</source>
        <translation>Le port est occupé : fermez l&apos;autre programme qui l&apos;utilise, par exemple un moniteur série.</translation>
    </message>
    <message id="unit1.advicesizerejected">
        <source>The tool rejected the flash size &quot;MB&quot;: choose a flash size, or press Detect first.</source>
        <translation>L&apos;outil a refusé la taille de flash « MB » : choisissez une taille de flash, ou appuyez d&apos;abord sur Détecter.</translation>
    </message>
    <message id="unit1.boardstart">
        <source>The board&apos;s start (%1 baud):</source>
        <translation>Démarrage de la carte (%1 bauds) :</translation>
    </message>
    <message id="unit1.startedfirmware">
        <source>The board started the new firmware.</source>
        <translation>La carte a démarré le nouveau firmware.</translation>
    </message>
    <message id="unit1.startdownloadmode">
        <source>The board is in download mode: release its FLASH or BOOT button (or GPIO0), then press its reset button.</source>
        <translation>La carte est en mode téléchargement : relâchez son bouton FLASH ou BOOT (ou GPIO0), puis appuyez sur son bouton de réinitialisation.</translation>
    </message>
    <message id="unit1.startcannotreadfirmware">
        <source>The board could not read the firmware: press Erase, then flash again with Flash Mode dio (dout for an ESP8285).</source>
        <translation>La carte n&apos;a pas pu lire le firmware : appuyez sur Effacer, puis flashez à nouveau avec le mode flash dio (dout pour un ESP8285).</translation>
    </message>
    <message id="unit1.startcrashloop">
        <source>The firmware crashes at start: the board restarts again and again.</source>
        <translation>Le firmware plante au démarrage : la carte redémarre sans cesse.</translation>
    </message>
    <message id="unit1.startgpio15high">
        <source>GPIO15 is held high: the board does not start from its flash. Check what is wired to GPIO15.</source>
        <translation>GPIO15 est maintenu à l&apos;état haut : la carte ne démarre pas depuis sa flash. Vérifiez ce qui est branché sur GPIO15.</translation>
    </message>
    <message id="unit1.startsilent">
        <source>No start seen: the board did not restart. On boards without automatic reset, release GPIO0 and press the reset button now.</source>
        <translation>Aucun démarrage vu : la carte n&apos;a pas redémarré. Sur les cartes sans réinitialisation automatique, relâchez GPIO0 et appuyez maintenant sur le bouton de réinitialisation.</translation>
    </message>
    <message id="unit1.startunrecognised">
        <source>The board printed no start that could be read: it may print at another rate.</source>
        <translation>La carte n&apos;a affiché aucun démarrage lisible : elle écrit peut-être à une autre vitesse.</translation>
    </message>
    <message id="unit1.toolleftrunning">
        <source>%1 (process %2) did not end.</source>
        <translation>%1 (processus %2) ne s&apos;est pas terminé.</translation>
    </message>
    <message id="unit1.ratenotcarried">
        <source>The link to the board did not carry %1 baud: Flashdock tries again at %2 baud, from the beginning.</source>
        <translation>La liaison avec la carte n&apos;a pas supporté %1 bauds : Flashdock réessaie à %2 bauds, depuis le début.</translation>
    </message>
    <message id="unit1.writtenafterfallback">
        <source>Written at %1 baud after %2 baud failed.</source>
        <translation>Écrit à %1 bauds après l&apos;échec à %2 bauds.</translation>
    </message>
    <message id="unit1.readafterfallback">
        <source>Read at %1 baud after %2 baud failed.</source>
        <translation>Lu à %1 bauds après l&apos;échec à %2 bauds.</translation>
    </message>
    <message id="unit1.boardnotheard">
        <source>The board&apos;s start cannot be read: %1</source>
        <translation>Le démarrage de la carte ne peut pas être lu : %1</translation>
    </message>
    <message id="unit1.boardoutput">
        <source>The board&apos;s output on %1 (%2 baud):</source>
        <translation>Sortie de la carte sur %1 (%2 bauds) :</translation>
    </message>
    <message id="unit1.portnotopened">
        <source>%1 cannot be opened: %2</source>
        <translation>%1 ne peut pas être ouvert : %2</translation>
    </message>
    <message id="unit1.ratenotset">
        <source>%1 does not take %2 baud: %3</source>
        <translation>%1 n&apos;accepte pas %2 bauds : %3</translation>
    </message>
    <message id="unit1.portlost">
        <source>%1 was lost: %2</source>
        <translation>%1 a été perdu : %2</translation>
    </message>
    <message id="unit1.portinuse">
        <source>PORT IN USE</source>
        <translation>PORT OCCUPÉ</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message id="form1.caption">
        <source>flashdock</source>
        <translation>flashdock</translation>
    </message>
    <message id="form1.btnBrowse.caption">
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message id="form1.btnBrowse.hint">
        <source>Refresh the firmware&apos;s list</source>
        <translation>Actualiser la liste des firmwares</translation>
    </message>
    <message id="form1.btnStop.caption">
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message id="form1.btnStop.hint">
        <source>Stop the flashing tool (Esc)</source>
        <translation>Arrêter l&apos;outil de flashage (Échap)</translation>
    </message>
    <message id="form1.btnStart.caption">
        <source>Flash</source>
        <translation>Flasher</translation>
    </message>
    <message id="form1.btnStart.hint">
        <source>Flash ESP

Be careful to select a com port and a firmware</source>
        <translation>Flasher l&apos;ESP<byte value="xd"/>
<byte value="xd"/>
Veillez à choisir un port com et un firmware</translation>
    </message>
    <message id="form1.Label1.caption">
        <source>Serial Port</source>
        <translation>Port série</translation>
    </message>
    <message id="form1.bntDetect.caption">
        <source>Detect</source>
        <translation>Détecter</translation>
    </message>
    <message id="form1.bntDetect.hint">
        <source>Detect Mac address, Ram and ID of the chip</source>
        <translation>Détecter l&apos;adresse Mac, la mémoire et l&apos;ID de la puce</translation>
    </message>
    <message id="form1.Label2.caption">
        <source>Flash Mode (default:dio)</source>
        <translation>Mode flash (défaut : dio)</translation>
    </message>
    <message id="form1.Label3.caption">
        <source>Flash Size</source>
        <translation>Taille flash</translation>
    </message>
    <message id="form1.Label4.caption">
        <source>MB</source>
        <translation>Mo</translation>
    </message>
    <message id="form1.btnMac.caption">
        <source>Read Mac</source>
        <translation>Lire Mac</translation>
    </message>
    <message id="form1.btnChio.caption">
        <source>Chip</source>
        <translation>Puce</translation>
    </message>
    <message id="form1.Label5.caption">
        <source>Flash Frequency</source>
        <translation>Fréquence flash</translation>
    </message>
    <message id="form1.btnErase.caption">
        <source>Erase</source>
        <translation>Effacer</translation>
    </message>
    <message id="form1.btnErase.hint">
        <source>Erase the ESP

Be careful, when the erase start, it&apos;s not possible to stop.
You loose all data on ESP.</source>
        <translation>Effacer l&apos;ESP<byte value="xd"/>
<byte value="xd"/>
Attention, une fois l&apos;effacement lancé, il est impossible de l&apos;arrêter.<byte value="xd"/>
Toutes les données de l&apos;ESP seront perdues.</translation>
    </message>
    <message id="form1.btnChange.caption">
        <source>Folder Firmware</source>
        <translation>Dossier firmware</translation>
    </message>
    <message id="form1.btnChange.hint">
        <source>Choose a directory with firmware

All firmware must have a &quot;.bin&quot; extension</source>
        <translation>Choisir un dossier de firmwares<byte value="xd"/>
<byte value="xd"/>
Tous les firmwares doivent avoir l&apos;extension &quot;.bin&quot;</translation>
    </message>
    <message id="form1.Label6.caption">
        <source>Label6</source>
        <translation>Label6</translation>
    </message>
    <message id="form1.bntComRefresh.caption">
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message id="form1.bntComRefresh.hint">
        <source>Refresh the available Com Port</source>
        <translation>Actualiser la liste des ports com</translation>
    </message>
    <message id="form1.btnAutoFlashSize.caption">
        <source>Automatic</source>
        <translation>Automatique</translation>
    </message>
    <message id="form1.GroupBox1.caption">
        <source>ChipInfo</source>
        <translation>Infos puce</translation>
    </message>
    <message id="form1.lblMacAddress.caption">
        <source>lblMacAddress</source>
        <translation>lblMacAddress</translation>
    </message>
    <message id="form1.lblMacAddress.hint">
        <source>Click to copy data on clipboard</source>
        <translation>Cliquer pour copier dans le presse-papiers</translation>
    </message>
    <message id="form1.lblFlashSize.caption">
        <source>lblFlashSize</source>
        <translation>lblFlashSize</translation>
    </message>
    <message id="form1.lblFlashSize.hint">
        <source>Click to copy data on clipboard</source>
        <translation>Cliquer pour copier dans le presse-papiers</translation>
    </message>
    <message id="form1.lblChipid.caption">
        <source>lblChipid</source>
        <translation>lblChipid</translation>
    </message>
    <message id="form1.lblChipid.hint">
        <source>Click to copy data on clipboard</source>
        <translation>Cliquer pour copier dans le presse-papiers</translation>
    </message>
    <message id="form1.btnBackup.caption">
        <source>Backup</source>
        <translation>Sauver</translation>
    </message>
    <message id="form1.btnAbout.caption">
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message id="form1.cbbFirmware.accessibleName">
        <source>Firmware image</source>
        <translation>Image du firmware</translation>
    </message>
    <message id="form1.memLog.accessibleName">
        <source>Tool log</source>
        <translation>Journal de l&apos;outil</translation>
    </message>
    <message id="form1.lblStatut.accessibleDescription">
        <source>Tool status</source>
        <translation>État de l&apos;outil</translation>
    </message>
    <message id="form1.prgAvance.accessibleName">
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message id="form1.btnBrowse.accessibleDescription">
        <source>Refresh firmware list</source>
        <translation>Actualiser la liste des firmwares</translation>
    </message>
    <message id="form1.cbbFlashSize.accessibleDescription">
        <source>Flash size in MB</source>
        <translation>Taille flash en Mo</translation>
    </message>
    <message id="form1.btnMac.accessibleDescription">
        <source>Read MAC address</source>
        <translation>Lire l&apos;adresse MAC</translation>
    </message>
    <message id="form1.btnChio.accessibleDescription">
        <source>Read chip ID</source>
        <translation>Lire l&apos;ID de la puce</translation>
    </message>
    <message id="form1.btnChange.accessibleDescription">
        <source>Choose firmware folder</source>
        <translation>Choisir le dossier des firmwares</translation>
    </message>
    <message id="form1.bntComRefresh.accessibleDescription">
        <source>Refresh serial ports</source>
        <translation>Actualiser les ports série</translation>
    </message>
    <message id="form1.btnAutoFlashSize.accessibleDescription">
        <source>Detect flash size</source>
        <translation>Détecter la taille flash</translation>
    </message>
    <message id="form1.GroupBox1.accessibleDescription">
        <source>Chip information</source>
        <translation>Informations sur la puce</translation>
    </message>
    <message id="form1.lblSpeed.caption">
        <source>Speed</source>
        <translation>Vitesse</translation>
    </message>
    <message id="form1.cbbSpeed.accessibleName">
        <source>Speed in baud</source>
        <translation>Vitesse en bauds</translation>
    </message>
    <message id="form1.cbbSpeed.hint">
        <source>Flash and Backup talk to the board at this rate. When the link cannot carry it, Flashdock tries the next slower one.</source>
        <translation>Flasher et Sauver parlent à la carte à ce débit. Quand la liaison ne le supporte pas, Flashdock essaie le débit inférieur suivant.</translation>
    </message>
    <message id="form1.cbbMonitorRate.accessibleName">
        <source>Monitor rate in baud</source>
        <translation>Débit du moniteur en bauds</translation>
    </message>
    <message id="form1.cbbMonitorRate.hint">
        <source>The rate Monitor reads the board at: the firmware&apos;s, usually 115200; 74880 shows the board&apos;s start.</source>
        <translation>Le débit auquel Moniteur lit la carte : celui du firmware, souvent 115200 ; 74880 montre le démarrage de la carte.</translation>
    </message>
    <message id="form1.btnMonitor.accessibleName">
        <source>Monitor</source>
        <translation>Moniteur</translation>
    </message>
    <message id="form1.btnMonitor.caption">
        <source>Monitor</source>
        <translation>Moniteur</translation>
    </message>
    <message id="form1.btnMonitor.hint">
        <source>Show what the board prints. Press again, or Esc, to stop.</source>
        <translation>Montre ce qu&apos;écrit la carte. Appuyez de nouveau, ou sur Échap, pour arrêter.</translation>
    </message>
    <message id="form1.btnReset.accessibleName">
        <source>Reset the board</source>
        <translation>Redémarrer la carte</translation>
    </message>
    <message id="form1.btnReset.caption">
        <source>Reset</source>
        <translation>Redémarrer</translation>
    </message>
    <message id="form1.btnReset.hint">
        <source>Restart the board as its reset button does, to watch it start again</source>
        <translation>Redémarre la carte comme son bouton de reset, pour la voir démarrer de nouveau</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message id="form2.caption">
        <source>Form2</source>
        <translation>Form2</translation>
    </message>
    <message id="form2.btnClose.caption">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="form2.lblTitle.caption">
        <source>lblTitle</source>
        <translation>lblTitle</translation>
    </message>
    <message id="form2.lblEmail.caption">
        <source>lblEmail</source>
        <translation>lblEmail</translation>
    </message>
    <message id="form2.lblEmail.accessibleDescription">
        <source>Click to write a mail</source>
        <translation>Cliquer pour écrire un courriel</translation>
    </message>
</context>
</TS>
