// The message table: every text of the program in French and in English.
#include "text/messages.h"

#include <cstdio>

// Two entries per message, French first. Groups of consecutive numbers belong to one window:
// 0-6 title and about box, 8-25 captions and warnings, 26-29 and 42-47 refused files and other
// failures, 30-41 keyboard mapping, 48-69 menu, 70-87 settings, 90-113 debugger, 120-129
// keyboard simulation, 130 graphic keyboard, 132-138 screenshots and snapshots, 140-143 tape
// unit, 145 clipboard, 150-159 keyboard modes and key queue, 160-189 desktop integration
// (files, command line, notices), 190-209 sound tapes and the character ROM, 210-219 speed and
// fast-forward, 220-239 file safety and the headless runner's refusals, 240-263 the headless
// runner's reports.
int32_t text_language = 0;

// clang-format off
const MessageTable message_table = {{
    /*   0 */ "TARVIK %s - Émulateur du VG5000µ Philips/Radiola/Schneider",
              "TARVIK %s - Philips/Radiola/Schneider VG5000µ emulator",
    /*   1 */ "À propos de TARVIK",
              "About TARVIK",
    /*   2 */ "TARVIK - Version %s",
              "TARVIK - Version %s",
    /*   3 */ "Émulateur du VG5000µ Philips/Radiola/Schneider.",
              "Emulator of the Philips/Radiola/Schneider VG5000µ.",
    /*   4 */ "Documentation et licence : %s",
              "Documentation and licence: %s",
    /*   5 */ "Licence",
              "License",
    /*   6 */ "TARVIK est un logiciel libre : vous pouvez le redistribuer et/ou le modifier selon les termes de la "
              "Licence Publique Générale GNU publiée par la Free Software Foundation, version 3 ou (à votre choix) "
              "toute version ultérieure.\n"
              "Ce programme est distribué dans l'espoir qu'il sera utile, mais SANS AUCUNE GARANTIE, sans même la "
              "garantie implicite de QUALITÉ MARCHANDE ou d'ADÉQUATION À UN USAGE PARTICULIER.\n"
              "Vous devez avoir reçu une copie de la Licence Publique Générale GNU avec ce programme ; sinon, voir "
              "https://www.gnu.org/licenses/.",
              "TARVIK is free software: you can redistribute it and/or modify it under the terms of the GNU "
              "General Public License as published by the Free Software Foundation, either version 3 or (at your "
              "option) any later version.\n"
              "This program is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without "
              "even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.\n"
              "You should have received a copy of the GNU General Public License along with this program; if not, "
              "see https://www.gnu.org/licenses/.",
    /*   7 */ "?",
              "?",
    /*   8 */ "TARVIK - Aide",
              "TARVIK - Help",
    /*   9 */ "Clavier du VG5000",
              "VG5000 keyboard",
    /*  10 */ "TARVIK - Anomalie",
              "TARVIK - Warning",
    /*  11 */ "TARVIK - Erreur fatale",
              "TARVIK - Fatal error",
    /*  12 */ "TARVIK - Confirmation",
              "TARVIK - Confirmation",
    /*  13 */ "Code opération invalide",
              "Illegal operation code",
    /*  14 */ "Changement de paramètres",
              "Setting modification",
    /*  15 */ "Redémarrage nécessaire - Voulez-vous continuer ?",
              "Restart needed - Do you want to continue?",
    /*  16 */ "Si l'anomalie persiste, réinitialisez\nl'ordinateur émulé ou modifiez les\noptions avant de cliquer sur OK",
              "If the warning keeps coming back,\nreset the emulated computer or change\nthe settings before clicking OK",
    /*  17 */ "?",
              "?",
    /*  18 */ "?",
              "?",
    /*  19 */ "?",
              "?",
    /*  20 */ "Erreur d'ouverture du fichier K7",
              "K7 file open error",
    /*  21 */ "Pas de cassette",
              "Tape unit is empty",
    /*  22 */ "Fin de cassette. Rembobinage nécessaire.",
              "End of tape. Please rewind.",
    /*  23 */ "Lecteur de cassette non sélectionné",
              "Tape device not selected",
    /*  24 */ "Fichier K7 protégé en écriture",
              "K7 is write protected",
    /*  25 */ "Copier la sélection dans le presse-papier ?",
              "Copy the selected lines to the clipboard?",
    /*  26 */ "Snapshot refusé : le fichier est trop court.\n%s",
              "Snapshot refused: the file is too short.\n%s",
    /*  27 */ "Snapshot refusé : une valeur est hors limites.\n%s",
              "Snapshot refused: a value is out of range.\n%s",
    /*  28 */ "Snapshot refusé : un chemin n'a pas de fin.\n%s",
              "Snapshot refused: a path field has no terminator.\n%s",
    /*  29 */ "Snapshot refusé : la longueur de la cassette ne correspond pas au fichier.\n%s",
              "Snapshot refused: the tape length does not match the file.\n%s",
    /*  30 */ "Configuration du clavier VG5000 AZERTY",
              "VG5000 AZERTY keyboard mapping",
    /*  31 */ "Scancode VG5000",
              "VG5000 scancode",
    /*  32 */ "Pour changer la configuration : cliquez sur la touche VG5000, puis tapez la touche correspondante du PC",
              "To change the keyboard map: click the VG5000 key, then press the corresponding PC key",
    /*  33 */ "N'utilisez pas les touches réservées au système, ni les raccourcis de TARVIK : Échap, Pause et touches de fonction",
              "Don't use keys the system keeps for itself, nor TARVIK's shortcuts: Escape, Pause and function keys",
    /*  34 */ "clavier",
              "keyboard",
    /*  35 */ "manette 0",
              "joystick #0",
    /*  36 */ "manette 1",
              "joystick #1",
    /*  37 */ "Valeurs par défaut",
              "Default values",
    /*  38 */ "Annuler",
              "Cancel",
    /*  39 */ "Cette touche du PC est déjà utilisée. Si vous répondez OK,\nla touche VG5000 de code %02xh (%s) ne sera plus émulée.",
              "This PC key is already in use. If you click OK, the VG5000 key\nwith scancode %02xh (%s) will be no longer emulated.",
    /*  40 */ "non émulée",
              "not emulated",
    /*  41 */ "texte touche inconnu",
              "key text unknown",
    /*  42 */ "Cette cassette vient d'un snapshot.\nÉcrire ses données dans ce fichier ?\n%s",
              "This tape comes from a snapshot.\nWrite its bytes to this file?\n%s",
    /*  43 */ "Cassette pleine : l'octet n'a pas été enregistré.",
              "Tape full: the byte was not recorded.",
    /*  44 */ "Simulation du clavier arrêtée : la ROM ne lit plus le clavier.",
              "Keyboard simulation stopped: the ROM is not reading the keyboard.",
    /*  45 */ "Image ROM inutilisable :\n%s",
              "Unusable ROM image:\n%s",
    /*  46 */ "Une seule image ROM est utilisable : %s.\n%s",
              "Only one ROM image is usable: %s.\n%s",
    /*  47 */ "Erreur d'écriture du fichier :\n%s",
              "File write error:\n%s",
    /*  48 */ "&Fichier",
              "&File",
    /*  49 */ "Charger cassette...",
              "Load tape...",
    /*  50 */ "Retirer cassette",
              "Unload tape",
    /*  51 */ "Simuler le clavier...",
              "Simulate keyboard...",
    /*  52 */ "Copier l'écran...          F12",
              "Save screenshot...     F12",
    /*  53 */ "Sauver état actuel...    F11",
              "Save snapshot...        F11",
    /*  54 */ "Restaurer état...           F8",
              "Restore snapshot...   F8",
    /*  55 */ "Pause processeur        Pause",
              "Processor pause   Pause",
    /*  56 */ "Initialisation prog.      Échap",
              "Init program          Escape",
    /*  57 */ "Démarrage à froid",
              "Hard reset",
    /*  58 */ "Quitter",
              "Exit",
    /*  59 */ "&Options",
              "&Options",
    /*  60 */ "Paramètres...",
              "Settings...",
    /*  61 */ "Configuration du clavier...",
              "Keyboard mapping...",
    /*  62 */ "&Outils",
              "&Tools",
    /*  63 */ "Clavier graphique...",
              "Graphic keyboard...",
    /*  64 */ "Magnétophone...",
              "Tape unit...",
    /*  65 */ "Mise au point...     F9",
              "Debugger...     F9",
    /*  66 */ "&Aide",
              "&Help",
    /*  67 */ "Aide de TARVIK...",
              "TARVIK help...",
    /*  68 */ "À propos de TARVIK...",
              "About TARVIK...",
    /*  69 */ "Clavier du VG5000...",
              "VG5000 keyboard...",
    /*  70 */ "TARVIK - Paramètres",
              "TARVIK - Settings",
    /*  71 */ "Langue",
              "Language",
    /*  72 */ "Français",
              "French",
    /*  73 */ "Anglais",
              "English",
    /*  74 */ "Cassette",
              "Tape",
    /*  75 */ "Son audible en sortie",
              "Audible output sound",
    /*  76 */ "Écriture autorisée",
              "Write enabled",
    /*  77 */ "Fréquence du processeur Z80",
              "Z80 microprocessor frequency",
    /*  78 */ "Volume du son",
              "Sound volume",
    /*  79 */ "Facteur de zoom",
              "Zoom factor",
    /*  80 */ "Largeur",
              "Width",
    /*  81 */ "% de 336 pixels",
              "% of 336 pixels",
    /*  82 */ "Hauteur",
              "Height",
    /*  83 */ "% de 270 pixels",
              "% of 270 pixels",
    /*  84 */ "Annuler",
              "Cancel",
    /*  85 */ "Rétablir les valeurs par défaut",
              "Restore all default values",
    /*  86 */ "Appliquer",
              "Apply",
    /*  87 */ "OK",
              "OK",
    /*  88 */ "?",
              "?",
    /*  89 */ "?",
              "?",
    /*  90 */ "TARVIK - Mise au point",
              "TARVIK - Debugger",
    /*  91 */ "Registres du micro-processeur Z80",
              "Z80 microprocessor registers",
    /*  92 */ "Confirmer modif.",
              "Confirm change",
    /*  93 */ "Abandon modif.",
              "Cancel change",
    /*  94 */ "Ports d'entrées/sorties",
              "I/O ports",
    /*  95 */ "Désassemblage à l'adresse de PC",
              "Disassembly at PC address",
    /*  96 */ "Exécution",
              "Execution",
    /*  97 */ "Point d'arrêt",
              "Breakpoint",
    /*  98 */ "Exécuter",
              "Exec",
    /*  99 */ "Arrêter",
              "Stop",
    /* 100 */ "Inactif",
              "Inactive",
    /* 101 */ "Statique",
              "Static",
    /* 102 */ "Pas à pas",
              "Next step",
    /* 103 */ "Ligne suivante",
              "Next line",
    /* 104 */ "Désassemblage - Dump - Patch",
              "Disassembly - Dump - Patch",
    /* 105 */ "Adresse",
              "Address",
    /* 106 */ "Valeur",
              "Value",
    /* 107 */ "Rafraîchir",
              "Refresh",
    /* 108 */ "Modifier",
              "Modify",
    /* 109 */ "Charger un fichier",
              "Load binary file",
    /* 110 */ "Octet",
              "Byte",
    /* 111 */ "Charger 4Koctets",
              "Load 4Kbytes",
    /* 112 */ "Dans les listes : double-clic pour copier la sélection dans le presse-papier",
              "In every list: double-click to copy the selected lines to the clipboard",
    /* 113 */ "Fichier illisible :\n%s",
              "The file cannot be read:\n%s",
    /* 114 */ "Snapshot non restauré : la cassette modifiée n'a pas pu être écrite dans son fichier.\n%s",
              "Snapshot not restored: the modified tape could not be written to its file.\n%s",
    /* 115 */ "%s\nCe fichier n'existe pas. Le créer ?",
              "%s\nThis file does not exist. Create it?",
    /* 116 */ "?",
              "?",
    /* 117 */ "?",
              "?",
    /* 118 */ "?",
              "?",
    /* 119 */ "?",
              "?",
    /* 120 */ "TARVIK - Simulation du clavier",
              "TARVIK - Keyboard simulation",
    /* 121 */ "Fichier texte à envoyer",
              "Text file to send",
    /* 122 */ "Parcourir...",
              "Browse...",
    /* 123 */ "Deux méthodes de simulation du clavier sont possibles :\n- Copier un texte dans le presse-papier et cliquer sur \"Simuler avec le presse-papier\".\n- Sélectionner un fichier texte dans le cadre ci-dessus et cliquer sur \"Simuler avec le fichier texte\".",
              "There are two ways of simulating the keyboard:\n- Copy some text to the clipboard and click \"Simulate with the clipboard\".\n- Select a text file in the box above and click \"Simulate with the text file\".",
    /* 124 */ "Rafraîchissement de l'écran après chaque caractère",
              "Refresh display after every keystroke",
    /* 125 */ "Après chaque ligne (plus rapide)",
              "After every new line (faster)",
    /* 126 */ "?",
              "?",
    /* 127 */ "Abandonner",
              "Quit",
    /* 128 */ "Simuler avec le presse-papier",
              "Simulate with the clipboard",
    /* 129 */ "Simuler avec le fichier texte",
              "Simulate with the text file",
    /* 130 */ "TARVIK - Clavier du VG5000                   (relâcher le bouton de la souris en dehors de la touche pour qu'elle reste enfoncée)",
              "TARVIK - VG5000 keyboard                     (release the mouse button outside the key to keep it down)",
    /* 131 */ "?",
              "?",
    /* 132 */ "Nouvelle copie d'écran effectuée",
              "New screenshot saved",
    /* 133 */ "Le nombre maximum de copies d'écrans est 99",
              "Maximum screenshot number is 99",
    /* 134 */ "Erreur de copie d'écran",
              "Screenshot error",
    /* 135 */ "Nouvelle sauvegarde effectuée",
              "New snapshot saved",
    /* 136 */ "Le nombre maximum de sauvegardes est 99",
              "Maximum snapshot number is 99",
    /* 137 */ "Erreur de sauvegarde",
              "Snapshot error",
    /* 138 */ "Sauvegarde restaurée",
              "Snapshot loaded",
    /* 139 */ "?",
              "?",
    /* 140 */ "TARVIK - Magnétophone",
              "TARVIK - Tape unit",
    /* 141 */ "Lecture seule",
              "Read only",
    /* 142 */ "Charger .k7",
              "Load .k7",
    /* 143 */ "Retirer .k7",
              "Unload .k7",
    /* 144 */ "?",
              "?",
    /* 145 */ "Accès au presse-papier impossible",
              "Clipboard access error",
    /* 146 */ "?",
              "?",
    /* 147 */ "?",
              "?",
    /* 148 */ "?",
              "?",
    /* 149 */ "?",
              "?",
    /* 150 */ "Clavier par caractères     F7",
              "Keyboard by characters   F7",
    /* 151 */ "Clavier",
              "Keyboard",
    /* 152 */ "Par caractères",
              "By characters",
    /* 153 */ "Par positions",
              "By positions",
    /* 154 */ "?",
              "?",
    /* 155 */ "?",
              "?",
    /* 156 */ "?",
              "?",
    /* 157 */ "?",
              "?",
    /* 158 */ "?",
              "?",
    /* 159 */ "?",
              "?",
    /* 160 */ "L'image ROM %s (%s) est inutilisable (attendu : %s octets d'empreinte MD5 %s) :",
              "%s ROM image %s is not usable (expected %s bytes with MD5 digest %s):",
    /* 161 */ "%s : ce n'est pas un fichier ordinaire",
              "%s: not a regular file",
    /* 162 */ "%s : %s octets au lieu de %s",
              "%s: %s bytes instead of %s",
    /* 163 */ "%s : ouverture impossible (%s)",
              "%s: cannot be opened (%s)",
    /* 164 */ "%s : empreinte MD5 %s au lieu de %s (autre image ou image abîmée)",
              "%s: MD5 digest %s instead of %s (another or a damaged image)",
    /* 165 */ "Emplacements examinés, dans l'ordre : %s",
              "Places searched, in order: %s",
    /* 166 */ "La machine fonctionne avec le %s seul.",
              "The machine runs on %s only.",
    /* 167 */ "Aucune image ROM du BASIC n'est utilisable : placez %s et %s dans l'un de ces emplacements, ou choisissez un fichier ROM.",
              "Neither BASIC ROM image is usable: put %s and %s in one of these places, or choose a ROM file.",
    /* 168 */ "Choisir un fichier ROM...",
              "Choose a ROM file...",
    /* 169 */ "%s n'est pas une image ROM du BASIC du VG5000 : sa taille ou son empreinte MD5 ne correspond pas.",
              "%s is not a VG5000 BASIC ROM image: its size or MD5 digest does not match.",
    /* 170 */ "L'image ROM n'a pas pu être copiée dans %s.",
              "The ROM image could not be copied to %s.",
    /* 171 */ "Pause",
              "Pause",
    /* 172 */ "Fichiers &récents",
              "&Recent files",
    /* 173 */ "Sortie audio indisponible : l'émulation suit l'horloge.",
              "Audio output unavailable: the emulation follows the clock.",
    /* 174 */ "Les enregistrements qui n'ont pas pu être écrits dans %s ont été gardés dans %s.\nMonter cette copie maintenant ?",
              "The recordings that could not be written to %s were kept in %s.\nMount that copy now?",
    /* 175 */ "Ce fichier n'est ni une cassette K7, ni un snapshot, ni un fichier texte :\n%s",
              "This file is neither a K7 tape, a snapshot nor a text file:\n%s",
    /* 176 */ "Charger une cassette",
              "Load a tape",
    /* 177 */ "Enregistrer la copie d'écran",
              "Save the screenshot",
    /* 178 */ "Enregistrer l'état actuel",
              "Save the snapshot",
    /* 179 */ "Restaurer un état",
              "Restore a snapshot",
    /* 180 */ "Fichier texte à envoyer",
              "Text file to send",
    /* 181 */ "Fichier binaire",
              "Binary file",
    /* 182 */ "%s : lecture impossible du fichier %s",
              "%s: cannot read the file %s",
    /* 183 */ "%s : la cassette %s n'existe pas (--tape-write la crée)",
              "%s: the tape %s does not exist (--tape-write creates it)",
    /* 184 */ "%s : écriture impossible de %s",
              "%s: cannot write %s",
    /* 185 */ "Image ROM %s copiée dans %s.",
              "%s ROM image copied to %s.",
    /* 186 */ "?",
              "?",
    /* 187 */ "Vider la liste",
              "Clear the list",
    /* 188 */ "Fichier introuvable :\n%s",
              "File not found:\n%s",
    /* 189 */ "?",
              "?",
    /* 190 */ "L'enregistrement sonore est endommagé ou illisible. La cassette n'a pas changé.",
              "The sound recording is damaged or unreadable. The tape is unchanged.",
    /* 191 */ "Fréquence d'échantillonnage non prise en charge (de 11 025 à 96 000 Hz). La cassette n'a pas changé.",
              "Unsupported sample rate (11,025 to 96,000 Hz). The tape is unchanged.",
    /* 192 */ "L'enregistrement sonore est trop court pour contenir un programme. La cassette n'a pas changé.",
              "The sound recording is too short to hold a program. The tape is unchanged.",
    /* 193 */ "L'enregistrement sonore est trop long (une heure au plus). La cassette n'a pas changé.",
              "The sound recording is too long (one hour at most). The tape is unchanged.",
    /* 194 */ "On n'enregistre que sur une nouvelle cassette son : cet enregistrement n'est pas effacé.",
              "Only a new sound tape can be recorded on: this recording is not overwritten.",
    /* 195 */ "La cassette son de l'instantané est introuvable ; le lecteur est vide.",
              "The snapshot's sound tape cannot be found; the tape unit is empty.",
    /* 196 */ "Niveau",
              "Level",
    /* 197 */ "Écrire la cassette en WAV…",
              "Write the tape as a WAV…",
    /* 198 */ "?",
              "?",
    /* 199 */ "?",
              "?",
    /* 200 */ "?",
              "?",
    /* 201 */ "?",
              "?",
    /* 202 */ "?",
              "?",
    /* 203 */ "?",
              "?",
    /* 204 */ "?",
              "?",
    /* 205 */ "L'image de la ROM de caractères %s est ignorée (attendu : %s octets d'empreinte MD5 %s) :",
              "Character ROM image %s ignored (expected %s bytes with MD5 digest %s):",
    /* 206 */ "La police intégrée est utilisée.",
              "The built-in font is in use.",
    /* 207 */ "Une bonne copie trouvée plus loin est utilisée.",
              "A good copy found further on is in use.",
    /* 208 */ "Caractères : ROM du EF9345 (charset.rom)",
              "Characters: EF9345 ROM (charset.rom)",
    /* 209 */ "Caractères : police intégrée",
              "Characters: built-in font",
    /* 210 */ "Ce fichier texte dépasse 64 Mo : rien n'est tapé.",
              "This text file is larger than 64 MB: nothing is typed.",
    /* 211 */ "Frappe : %s caractères sur %s",
              "Typing: %s of %s characters",
    /* 212 */ "Frappe arrêtée : %s caractères tapés sur %s.",
              "Typing stopped: %s of %s characters typed.",
    /* 213 */ "Avance rapide",
              "Fast forward",
    /* 214 */ "Avance rapide pendant la frappe",
              "Fast forward while typing",
    /* 215 */ "Avance rapide pendant la lecture d'une cassette WAV",
              "Fast forward while a WAV tape plays",
    /* 216 */ "Zoom entier",
              "Integer scaling",
    /* 217 */ "Image lissée",
              "Smooth picture",
    /* 218 */ "Avance rapide ×%s",
              "Fast forward ×%s",
    /* 219 */ "?",
              "?",
    /* 220 */ "Le fichier K7 est en lecture seule : rien n'y est écrit.",
              "The K7 file is read-only: nothing is written to it.",
    /* 221 */ "Dossier de la cassette non modifiable : le fichier K7 a été réécrit sur place.",
              "The tape's folder takes no new file: the K7 file was rewritten in place.",
    /* 222 */ "Le fichier des réglages est en lecture seule : les réglages ne sont pas enregistrés.",
              "The settings file is read-only: the settings are not saved.",
    /* 223 */ "?",
              "?",
    /* 224 */ "usage : tarvik-cli [options]\n"
              "  --rom-dir DOSSIER      chercher d'abord vg5k10.bin et vg5k11.bin dans DOSSIER\n"
              "  --basic 1.0|1.1        version du BASIC (1.1 par défaut)\n"
              "  --ram 16|32|48         mémoire vive en kilo-octets (16 par défaut)\n"
              "  --khz N                horloge du processeur, 400-40000 kHz (4000 par défaut)\n"
              "  --seconds S            secondes émulées au moins, 0-86400 (3 par défaut)\n"
              "  --tape-wait S          secondes émulées qu'un enregistrement encore en cours à la fin\n"
              "                         peut ajouter, 0-86400 (900 par défaut)\n"
              "  --screenshot FICHIER   écrire l'écran à la fin : PNG, ou BMP pour un nom en .bmp\n"
              "  --screen-text          afficher les 25 lignes de texte de l'écran à la fin\n"
              "  --bench                afficher la vitesse de l'émulation\n"
              "  --tape FICHIER         monter une cassette : une K7 ou un enregistrement sonore (.wav,\n"
              "                         .flac) ; elle doit exister sauf avec --tape-write (un nouveau\n"
              "                         .wav enregistre ce qu'écrit CSAVE, une nouvelle K7 est vide)\n"
              "  --tape-write           permettre à la machine d'écrire sur la cassette\n"
              "  --type FICHIER         taper le texte de FICHIER après la remise à zéro (64 Mo au\n"
              "                         plus), puis tourner S secondes ; code 1 si la machine cesse\n"
              "                         de le lire\n"
              "  --load-snapshot FICHIER  restaurer une sauvegarde d'état au début\n"
              "  --save-snapshot FICHIER  enregistrer une sauvegarde d'état à la fin\n"
              "  --printer DOSSIER      dossier du fichier d'imprimante tarvik-printer.txt\n"
              "  --k7-to-wav K7 SON     écrire la K7 comme le son qu'enregistre la ROM (44 100 Hz,\n"
              "                         8 bits)\n"
              "  --baud 1200|2400       vitesse de --k7-to-wav (1200 par défaut)\n"
              "  --wav-to-k7 SON K7     lire l'enregistrement SON par les routines de cassette de la ROM\n"
              "                         dans la K7\n"
              "  --quiet                ni avertissements ni lignes de progression\n"
              "  --version              afficher la version\n"
              "  --help                 ce texte\n",
              "usage: tarvik-cli [options]\n"
              "  --rom-dir DIR          look for vg5k10.bin and vg5k11.bin in DIR first\n"
              "  --basic 1.0|1.1        BASIC version (default 1.1)\n"
              "  --ram 16|32|48         RAM in kilobytes (default 16)\n"
              "  --khz N                processor clock, 400-40000 kHz (default 4000)\n"
              "  --seconds S            emulated seconds to run at least, 0-86400 (default 3)\n"
              "  --tape-wait S          emulated seconds a recording still in progress at the end may\n"
              "                         add, 0-86400 (default 900)\n"
              "  --screenshot FILE      write the screen after the run: PNG, or BMP for a name in .bmp\n"
              "  --screen-text          print the 25 text rows of the screen after the run\n"
              "  --bench                print the emulation speed\n"
              "  --tape FILE            mount a tape: a K7, or a sound recording (.wav, .flac); it must\n"
              "                         exist unless --tape-write is given (a new .wav records what\n"
              "                         CSAVE writes, a new K7 is empty)\n"
              "  --tape-write           allow the machine to write on the tape\n"
              "  --type FILE            type the text of FILE after the reset (at most 64 MB), then run\n"
              "                         S seconds; exit 1 when the machine stops reading it\n"
              "  --load-snapshot FILE   restore a snapshot before the run\n"
              "  --save-snapshot FILE   save a snapshot after the run\n"
              "  --printer DIR          directory of the printer file tarvik-printer.txt\n"
              "  --k7-to-wav IN OUT     write the K7 IN as the sound the ROM records (44,100 Hz, 8-bit)\n"
              "  --baud 1200|2400       speed of --k7-to-wav (default 1200)\n"
              "  --wav-to-k7 IN OUT     read the recording IN through the ROM's own tape routines into\n"
              "                         the K7 OUT\n"
              "  --quiet                no warnings and no progress lines\n"
              "  --version              print the version\n"
              "  --help                 this text\n",
    /* 225 */ "l'option %s demande une valeur",
              "option %s needs a value",
    /* 226 */ "l'option %s ne prend pas de valeur",
              "option %s takes no value",
    /* 227 */ "%s : %s n'est pas un dossier",
              "%s: %s is not a directory",
    /* 228 */ "--basic : \"%s\" n'est ni 1.0 ni 1.1",
              "--basic: \"%s\" is neither 1.0 nor 1.1",
    /* 229 */ "--ram : \"%s\" n'est pas 16, 32 ou 48",
              "--ram: \"%s\" is not 16, 32 or 48",
    /* 230 */ "--khz : \"%s\" n'est pas un nombre entier de %s à %s",
              "--khz: \"%s\" is not a whole number from %s to %s",
    /* 231 */ "%s : \"%s\" n'est pas un nombre de 0 à 86400",
              "%s: \"%s\" is not a number from 0 to 86400",
    /* 232 */ "l'option %s demande deux fichiers",
              "option %s needs two files",
    /* 233 */ "--baud : \"%s\" n'est ni 1200 ni 2400",
              "--baud: \"%s\" is neither 1200 nor 2400",
    /* 234 */ "argument inconnu \"%s\"",
              "unknown argument \"%s\"",
    /* 235 */ "--k7-to-wav et --wav-to-k7 : une seule conversion à la fois",
              "--k7-to-wav and --wav-to-k7 are one conversion at a time",
    /* 236 */ "--tape-write demande --tape",
              "--tape-write needs --tape",
    /* 237 */ "%s : le chemin dépasse 259 caractères",
              "%s: the path is longer than 259 characters",
    /* 238 */ "?",
              "?",
    /* 239 */ "?",
              "?",
    /* 240 */ "avertissement : %s",
              "warning: %s",
    /* 241 */ "--basic : %s est demandé, et son image %s manque ou est inutilisable.",
              "--basic: %s was asked for, and its image %s is missing or unusable.",
    /* 242 */ "ce n'est pas un fichier ordinaire",
              "not a regular file",
    /* 243 */ "%s octets, plus qu'une cassette n'en contient (%s)",
              "%s bytes, more than a tape holds (%s)",
    /* 244 */ "il n'a pas pu être lu",
              "it could not be read",
    /* 245 */ "la cassette restaurée de la sauvegarde d'état contient des enregistrements qui ne sont pas écrits dans %s (une exécution sans fenêtre ne peut pas demander de les écrire)",
              "the tape restored from the snapshot holds recordings that are not written to %s (a headless run cannot ask to write them)",
    /* 246 */ "--tape : impossible de monter %s : %s",
              "--tape: cannot mount %s: %s",
    /* 247 */ "--tape-write : %s est en lecture seule : rien n'y serait écrit",
              "--tape-write: %s is read-only: nothing would be written to it",
    /* 248 */ "%s sur %s secondes émulées, %s s",
              "%s of %s emulated seconds, %s s",
    /* 249 */ "la ROM écrit sur la cassette : la machine tourne jusqu'à la fin de l'enregistrement (au plus %s secondes émulées de plus)",
              "the ROM is writing on the tape: going on until the recording ends (at most %s more emulated seconds)",
    /* 250 */ "la ROM lit la cassette : la machine tourne jusqu'à la fin de l'enregistrement (au plus %s secondes émulées de plus)",
              "the ROM is reading the tape: going on until the recording ends (at most %s more emulated seconds)",
    /* 251 */ "enregistrement : %s secondes émulées de plus, cassette à %s sur %s octets",
              "recording: %s more emulated seconds, tape at %s of %s bytes",
    /* 252 */ "l'enregistrement s'est terminé après %s secondes émulées de plus",
              "the recording ended after %s more emulated seconds",
    /* 253 */ "--tape-wait : la ROM écrivait encore sur la cassette après %s secondes émulées de plus ; son dernier enregistrement est incomplet",
              "--tape-wait: the ROM was still writing on the tape after %s more emulated seconds; the last recording on it is incomplete",
    /* 254 */ "--tape-wait : la ROM lisait encore la cassette après %s secondes émulées de plus ; l'enregistrement n'a pas été lu jusqu'au bout",
              "--tape-wait: the ROM was still reading the tape after %s more emulated seconds; the recording was not read to its end",
    /* 255 */ "la cassette contient %s octets (position %s) :",
              "the tape holds %s bytes (position %s):",
    /* 256 */ "%s sur %s s de l'enregistrement lues, %s s",
              "%s of %s s of the recording read, %s s",
    /* 257 */ "%s octets écrits en %s s de son à %s bauds dans %s",
              "%s bytes written as %s s of sound at %s baud to %s",
    /* 258 */ "%s octets lus par les routines de cassette de la ROM dans %s",
              "%s bytes read through the ROM's tape routines to %s",
    /* 259 */ "(%s octets illisibles sautés jusqu'à l'amorce suivante)",
              "(%s unreadable bytes skipped to the next lead-in)",
    /* 260 */ "--k7-to-wav : %s est un fichier sonore, pas une K7",
              "--k7-to-wav: %s is a sound file, not a K7",
    /* 261 */ "--load-snapshot : impossible d'ouvrir %s",
              "--load-snapshot: cannot open %s",
    /* 262 */ "--tape : impossible de réécrire la cassette dans %s",
              "--tape: cannot write the tape back to %s",
    /* 263 */ "émulé %s s (%s cycles à %s kHz) en %s s : %s cycles par seconde, %s x le temps réel",
              "emulated %s s (%s cycles at %s kHz) in %s s: %s cycles per second, %s x real time",
}};
// clang-format on

const char* message_text(int n)
{
    // Callers may pass a number that came from a cast, such as the refusal codes tape_unit.cpp
    // carries as int32_t, so the range is tested before the table is indexed. A negative number or
    // one at or past kMessageCount gives "?", the same text that unassigned numbers hold in the
    // table, so the result can be shown or copied into a std::string without a null test.
    if (n < 0 || n >= kMessageCount)
        return "?";
    // Each message takes two neighbouring entries, French at 2 * n and English at 2 * n + 1.
    // Number 21 is read at entry 42 ("Pas de cassette") or 43 ("Tape unit is empty"). Only the
    // value 1 selects English; 0 and anything else select French, so an odd language value cannot
    // push the index into the next message. An entry left out or added in the table would shift
    // every later message and swap its languages. The language is read at each call, so a change
    // shows in texts fetched afterwards, while strings built earlier keep theirs.
    return message_table.texts[2 * n + (text_language == 1 ? 1 : 0)];
}

namespace {

// Replaces the first occurrence of `field` (a printf field of the table's texts) in `text`.
std::string fill_field(std::string text, std::string_view field, std::string_view value)
{
    // The field is looked for as plain characters, not parsed as a printf format. A lone percent
    // sign in a text, as in "% of 336 pixels", is therefore left as it is, and the caller must
    // pass the field exactly as the table spells it: "%s" does not match "%02x". The parameter
    // `text` is a copy, so the table's own string is not touched.
    const size_t at = text.find(field);
    // The test is against npos and not against zero, because a field may open the text, as in "%s:
    // not a regular file", where the position found is 0. Replacing at npos would throw
    // std::out_of_range, so a text without the field must skip the replacement; it then comes back
    // unchanged and the value is dropped. The count removed is the length of the field, 2
    // characters for "%s" and 4 for "%02x", whatever the length of the value.
    if (at != std::string::npos)
        text.replace(at, field.size(), value);
    // There is a single search and a single replacement. A value that itself contains "%s" is kept
    // literally, and a second field in the text stays unfilled. Texts with several fields
    // therefore go through the functions below, which keep track of where the next search has to
    // begin.
    return text;
}

} // namespace

// Builds a message that has one "%s" field, in the current language. MsgWith is a type apart from
// Msg, and msg_plain converts it to what message_text accepts. The value can have any length and
// can contain percent signs, since it is inserted by fill_field and not formatted. With the text
// "File write error:\n%s" and the value "a.k7" the result is "File write error:\na.k7". The result
// owns its characters, so `field` has to stay valid only during the call.
std::string message_with(MsgWith id, std::string_view field)
{
    // Only the first "%s" is filled. An id whose text had two would show the second one to the
    // user as it stands, so such a text belongs with message_fields. The order of the arguments
    // matters too: the field's spelling comes before the value, and both are string views, so
    // swapping them would compile and leave the text unfilled.
    return fill_field(message_text(msg_plain(id)), "%s", field);
}

// Builds the two-line notice that names the one usable ROM image and then says what is wrong with
// the other. `rom` goes into the first field and `detail` into the second, so both translations
// must keep that order, as the table's "%s.\n%s" ending does in French and in English.
std::string message_only_one_rom(std::string_view rom, std::string_view detail)
{
    // Filled one field after the other, each searched after what the one before put in.
    std::string text = message_text(Msg::rom_only_one);
    // In the English text "Only one ROM image is usable: %s.\n%s" this position is 30. The
    // position is kept because the second search is computed from it once the name has been put
    // in.
    const size_t first = text.find("%s");
    // A text without a field is returned as it is and both values are dropped. The early return
    // also protects the replacement below, since std::string::replace throws std::out_of_range for
    // the position npos.
    if (first == std::string::npos)
        return text;
    // The 2 is the length of "%s". Once this is done the rest of the text has moved by rom.size()
    // - 2 characters, so a position for the second field taken before this line would be wrong;
    // that is why it is searched for only afterwards.
    text.replace(first, 2, rom);
    // The search starts just past the inserted name. With the English text and a name of 9
    // characters, such as "BASIC 1.1", it starts at 30 + 9 = 39, on the full stop, and finds the
    // second field at 41. Starting again from `first` would find a "%s" inside the name itself and
    // overwrite part of it. An empty name also works: the search then starts where the first field
    // stood.
    const size_t second = text.find("%s", first + rom.size());
    // When the text has one field only, the name stays filled in and the detail is left out. The
    // detail is inserted last and nothing searches the text after it, so a path with percent signs
    // in it appears unchanged.
    if (second != std::string::npos)
        text.replace(second, 2, detail);
    // `text` was copied out of the table at the start of the call, so filling it leaves the
    // table's entry ready for the next call with its fields intact.
    return text;
}

// Builds a message with several "%s" fields, given as a list in the order in which they stand in
// the text. Matching is by position only: a translation that named its values in another order
// would receive them in the wrong places. Number 162, for example, needs the file, the size found
// and the size expected in that order in both languages. Numbers must already be converted to
// text. The views have to live until the call returns, which temporaries written in the call
// expression do; the result holds its own copy.
std::string message_fields(Msg id, std::initializer_list<std::string_view> fields)
{
    // Each field is searched after what the one before put in, so a "%s" in a value stays.
    std::string text = message_text(id);
    // Everything before this position is finished text and is not searched again. It starts at 0
    // because a field may be the very first thing in the message, as in "%s: %s bytes instead of
    // %s".
    size_t from = 0;
    // With "%s: %s bytes instead of %s" and the values "a%s.bin", "100" and "16384", the first
    // field is found at 0 and `from` becomes 7, past the "%s" inside the name. The second is found
    // at 9 and `from` becomes 12, and the third is found at 30. The result is "a%s.bin: 100 bytes
    // instead of 16384". An empty list runs no turn and returns the text with its fields still in
    // it.
    for (std::string_view value : fields) {
        // The position is looked up anew on each turn because the previous replacement changed the
        // length of the text. `from` can at most equal that length, when a value was put in at the
        // very end; find then returns npos.
        const size_t at = text.find("%s", from);
        // There are more values than fields. The search position no longer moves, so later values
        // could not find a field either, and they are dropped without any report. The opposite
        // case is not detected here: with fewer values than fields, the loop ends and the
        // remaining "%s" stay visible in the message.
        if (at == std::string::npos)
            break;
        // This removes the two characters of "%s" and inserts the whole value, however long it is.
        // An empty value simply deletes the field, and the text around it closes up.
        text.replace(at, 2, value);
        // The step is the length of the value and not that of the field, because the value now
        // stands there. Adding 2 instead would land inside a long value, where a "%s" could be
        // taken for the next field, or would jump past the end of an empty or one-character value
        // and could miss a field close behind it.
        from = at + value.size();
    }
    // The fields filled so far are kept even when the loop stopped early, so the caller gets a
    // readable, partly filled message and not an empty one.
    return text;
}

// Builds a progress message from two counts, the amount done in the first field and the total in
// the second. With 12 and 340 the text "Typing: %s of %s characters" becomes "Typing: 12 of 340
// characters". The table must spell these fields "%s" even though they hold numbers, since nothing
// here looks for "%d". The two counts are not compared, so a `done` above `total` is shown as
// given.
std::string message_count_of(Msg id, int64_t done, int64_t total)
{
    // Working on a copy matters here as in the other functions: the counts go into this string,
    // and the table's entry keeps its two fields for the next progress message.
    std::string text = message_text(id);
    // The counts become plain decimal digits without separators for thousands, in both languages,
    // and a negative count keeps its minus sign. The conversion covers the whole int64_t range, so
    // no buffer has to be sized for it. `first` is kept as a string because its length is needed
    // again to place the second search.
    const std::string first = std::to_string(done), second = std::to_string(total);
    // In "Typing: %s of %s characters" this gives 8, the length of "Typing: ". The French text has
    // its first field elsewhere, so the position must come from the text in use and cannot be a
    // constant.
    const size_t at = text.find("%s");
    // A text without any field comes back unchanged, with neither count in it. It has to leave
    // here, because the replacement that follows would throw for npos.
    if (at == std::string::npos)
        return text;
    // The second field moves by first.size() - 2 characters: one to the left for a count of one
    // digit, none for two digits, and further right with each digit more. The next search
    // therefore comes after this line and not before it.
    text.replace(at, 2, first);
    // For a first count of 12 the search starts at 8 + 2 = 10 and finds the second field at 14,
    // after " of ". Digits and a minus sign cannot form "%s", so starting here saves rereading the
    // finished part, and it keeps the same rule as the functions above.
    const size_t next = text.find("%s", at + first.size());
    // A text with a single field shows only the amount done; the total is then left out without an
    // error.
    if (next != std::string::npos)
        text.replace(next, 2, second);
    // The returned string is independent of the table and of the language setting, so a progress
    // line already built does not change when the language does. It has to be built again for new
    // counts or for the other language.
    return text;
}

// Builds the question asked when a PC key already serves another VG5000 key. The text holds two
// kinds of field, "%02x" for the scancode and then "%s" for the key's name, so message_fields,
// which looks for "%s" alone, cannot fill it. The scancode must stand before the name in both
// translations, because the name is searched for from the code onwards.
std::string message_key_in_use(int scancode, std::string_view name)
{
    // Two hexadecimal digits and the terminating zero take 3 of the 8 bytes, and the mask applied
    // below keeps the value from needing more.
    char code[8];
    // Only the low byte is shown. Without the mask, a scancode above 0xFF would print more than
    // two digits and a negative one would print as a large unsigned value; with it, 0x12C gives
    // "2c" and -1 gives "ff". The width of 2 pads small codes with a zero, so 5 gives "05". The
    // format is a literal here and the message text is not used as one.
    std::snprintf(code, sizeof code, "%02x", scancode & 0xFF);
    // The four characters "%02x" are replaced by the digits already formatted. The "h" that
    // follows them in the table is not part of the field and stays as the hexadecimal suffix, so
    // 0x1A reads "1ah". Filling the code first also means the name is the last thing inserted, and
    // nothing searches through it.
    std::string text = fill_field(message_text(Msg::keymap_key_in_use), "%02x", code);
    // The inner search gives the place where the digits first occur, and the outer one takes the
    // first "%s" from there. The digits may match ordinary letters earlier, as "ad" does in
    // "already"; the search then merely starts sooner and still reaches the same field, since the
    // text has only one "%s". If the digits occur nowhere, the inner result is npos, and a search
    // starting at npos finds nothing.
    const size_t at = text.find("%s", text.find(code));
    // Without a field for the name, the message is returned with the scancode alone. The name is
    // inserted as given, whatever its length, and a percent sign in it has no special meaning.
    if (at != std::string::npos)
        text.replace(at, 2, name);
    // As in the other functions, the table's entry keeps its "%02x" and "%s", so the question can
    // be built again for another key.
    return text;
}
