; The per-user installer: no administrator rights, the program in the
; user's own Programs folder, a Start-menu shortcut and an entry in the
; user's list of installed programs. makensis gets the version, the names
; and the input files on its command line (packaging/win32.cmake).

Unicode true
SetCompressor /SOLID lzma
; The installed files get the time they are installed at; the installer
; then holds no time of the build machine's files.
SetDateSave off

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\fibreid"

Name "fibreid ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
; FOLDERID_UserProgramFiles, where per-user programs go.
InstallDir "$LOCALAPPDATA\Programs\fibreid"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow
; Signed when the build signs: the uninstaller is made here, so only here
; can it be.
!ifdef SIGN
  !uninstfinalize '${SIGN}' = 0
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\fibreid.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "fibreid"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "${DESCRIPTION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "${COPYRIGHT}"

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=fibreid.exe" "${EXE}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\fibreid.lnk" "$INSTDIR\fibreid.exe" "" "$INSTDIR\fibreid.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "fibreid"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\fibreid.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there goes: the folder itself only if the
; user has left nothing else in it, since they may have chosen one of their
; own.
Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\fibreid.exe"
  Delete "$INSTDIR\LICENSE.txt"
  ; This runs as a copy of the uninstaller in the temporary folder, which
  ; uninstall.exe started and then exits; until it has, its file cannot be
  ; deleted, and on a busy machine it may not have yet. Tried again for ten
  ; seconds, then left to the next restart.
  StrCpy $0 0
  uninstaller:
  ClearErrors
  Delete "$INSTDIR\uninstall.exe"
  IfErrors 0 uninstaller_gone
  IntOp $0 $0 + 1
  IntCmp $0 100 uninstaller_later
  Sleep 100
  Goto uninstaller
  uninstaller_later:
  Delete /REBOOTOK "$INSTDIR\uninstall.exe"
  uninstaller_gone:
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\fibreid.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
