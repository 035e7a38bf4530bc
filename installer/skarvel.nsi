; The Windows installer: Skarvel for the current user, without administrator
; rights, with Explorer commands on pages and folders. Built by the windows
; preset's "installer" target, which defines:
;   VERSION   the project's version ("1.1"), VERSION4 the same in four parts
;   EXE       skarvel.exe, LICENSE_FILE the licence, ICON the program's icon
;   OUTFILE   the installer to write
; A 64-bit installer for a 64-bit program.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "LogicLib.nsh"
!include "MUI2.nsh"
!include "FileFunc.nsh"

; The program's own version resource must say what the build says.
!getdllversion "${EXE}" exe_
!if "${exe_1}.${exe_2}.${exe_3}.${exe_4}" != "${VERSION4}"
  !error "skarvel.exe is version ${exe_1}.${exe_2}.${exe_3}.${exe_4}, the build ${VERSION4}"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Skarvel"
!define CLASSES "Software\Classes"
!define PAGE_VERB "shell\Skarvel.Compact"
!define FOLDER_VERB "Directory\shell\Skarvel.CompactFolder"

Name "Skarvel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Skarvel"
; Installing over an earlier version goes where that one went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Skarvel ${VERSION}"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1049 "ProductName" "Skarvel"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка Skarvel ${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "Copyright (c) 2026 the Skarvel developers. MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_NOAUTOCLOSE

!define MUI_WELCOMEPAGE_TEXT "Эта программа установит Skarvel ${VERSION}: он сжимает HTML-страницы на месте, \
  оставляя рядом нетронутую копию $\"BackUp - <имя>$\".$\r$\n$\r$\n\
  В меню страниц (.htm, .html, .shtml, .xhtml) появится команда $\"Сжать$\", в меню папок — \
  $\"Сжать страницы в папке$\", а в меню $\"Отправить$\" — Skarvel.$\r$\n$\r$\n\
  Права администратора не нужны: программа ставится только для вас.$\r$\n$\r$\n\
  Нажмите кнопку $\"Далее$\" для продолжения."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Russian"

; The Explorer command on one kind of page.
!macro PageVerb extension
  WriteRegStr HKCU "${CLASSES}\SystemFileAssociations\${extension}\${PAGE_VERB}" "" "Сжать"
  WriteRegStr HKCU "${CLASSES}\SystemFileAssociations\${extension}\${PAGE_VERB}" "Icon" \
    "$INSTDIR\skarvel.exe"
  WriteRegStr HKCU "${CLASSES}\SystemFileAssociations\${extension}\${PAGE_VERB}\command" "" \
    '"$INSTDIR\skarvel.exe" "%1"'
!macroend

; Takes the command away, and the keys above it that only it was holding.
!macro RemovePageVerb extension
  DeleteRegKey HKCU "${CLASSES}\SystemFileAssociations\${extension}\${PAGE_VERB}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\SystemFileAssociations\${extension}\shell"
  DeleteRegKey /ifempty HKCU "${CLASSES}\SystemFileAssociations\${extension}"
!macroend

Section "Skarvel"
  SetShellVarContext current
  ; An earlier version elsewhere goes, so that one copy stays.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
    Delete "$0\skarvel.exe"
    Delete "$0\LICENSE.txt"
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "/oname=skarvel.exe" "${EXE}"
  File "/oname=LICENSE.txt" "${LICENSE_FILE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\Skarvel.lnk" "$INSTDIR\skarvel.exe"
  CreateShortCut "$SENDTO\Skarvel.lnk" "$INSTDIR\skarvel.exe"

  !insertmacro PageVerb ".htm"
  !insertmacro PageVerb ".html"
  !insertmacro PageVerb ".shtml"
  !insertmacro PageVerb ".xhtml"
  WriteRegStr HKCU "${CLASSES}\${FOLDER_VERB}" "" "Сжать страницы в папке"
  WriteRegStr HKCU "${CLASSES}\${FOLDER_VERB}" "Icon" "$INSTDIR\skarvel.exe"
  WriteRegStr HKCU "${CLASSES}\${FOLDER_VERB}\command" "" '"$INSTDIR\skarvel.exe" -r "%1"'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Skarvel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Skarvel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\skarvel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Takes away what the installer put there, and nothing else: the pages and
; their backups stay, and so does a folder the user put files in.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Skarvel.lnk"
  Delete "$SENDTO\Skarvel.lnk"

  !insertmacro RemovePageVerb ".htm"
  !insertmacro RemovePageVerb ".html"
  !insertmacro RemovePageVerb ".shtml"
  !insertmacro RemovePageVerb ".xhtml"
  DeleteRegKey /ifempty HKCU "${CLASSES}\SystemFileAssociations"
  DeleteRegKey HKCU "${CLASSES}\${FOLDER_VERB}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\Directory\shell"
  DeleteRegKey /ifempty HKCU "${CLASSES}\Directory"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  Delete "$INSTDIR\skarvel.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
