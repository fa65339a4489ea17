; The per-user installer: no administrator rights, the program in the
; user's own Programs folder, a Start-menu shortcut and an entry in the
; user's list of installed programs. makensis gets the version, the names
; and the input files on its command line (packaging/win32.cmake).
;
; It runs twice, because NSIS gives an uninstaller that it writes the
; installer's own file properties, and Windows' prompts and Task Manager
; name a program by its FileDescription: once with EXPORT_UNINST (the file
; the uninstaller is copied to) and the uninstaller's description, whose
; installer is thrown away; then with IMPORT_UNINST, that file, which the
; installer carries as it is, and the installer's description.

Unicode true
SetCompressor /SOLID lzma
; The installed files get the time they are installed at; the installer
; then holds no time of the build machine's files.
SetDateSave off

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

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
!ifdef EXPORT_UNINST
  !uninstfinalize 'cp "%1" "${EXPORT_UNINST}"' = 0
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\fibreid.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!ifndef IMPORT_UNINST
  !insertmacro MUI_UNPAGE_CONFIRM
  !insertmacro MUI_UNPAGE_INSTFILES
!endif
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "fibreid"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "${FILE_DESCRIPTION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "${COPYRIGHT}"

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=fibreid.exe" "${EXE}"
  File "/oname=LICENSE.txt" "${LICENSE}"
!ifdef IMPORT_UNINST
  File "/oname=uninstall.exe" "${IMPORT_UNINST}"
!else
  WriteUninstaller "$INSTDIR\uninstall.exe"
!endif
  CreateShortcut "$SMPROGRAMS\fibreid.lnk" "$INSTDIR\fibreid.exe" "" "$INSTDIR\fibreid.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "fibreid"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\fibreid.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  ; An uninstaller started from this folder copies itself to the temporary
  ; folder, starts the copy and ends at once: whoever waits for it, a
  ; deployment script that installs next, races the copy's work, and the
  ; copy is left behind for a restart to delete. Only a process whose file
  ; is elsewhere can wait for the uninstall to end and then remove what
  ; ran it: the system's command prompt, which copies the uninstaller to
  ; a file of its own in the temporary folder, runs it there on this folder
  ; (_?=, which makes it stay where it is and end only when done) and
  ; deletes it, ending with its exit code. README.md gives the same steps.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" \
    `"$SYSDIR\cmd.exe" /d /v:on /c "set "f=%TEMP%\fibreid-uninstall-!RANDOM!.exe" & copy /y "$INSTDIR\uninstall.exe" "!f!" >nul && "!f!" /S _?=$INSTDIR& set rc=!errorlevel! & del /f /q "!f!" & exit !rc!"`
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

!ifndef IMPORT_UNINST
; Windows deletes no file of a running program. The uninstaller run from
; the folder copies itself to the temporary folder, starts the copy and
; ends, and it is the copy that gets here: the first one may not have
; ended yet (on a busy machine it often has not), nor a program the user
; has just closed. Such a file is tried again until it is free, for up to
; half a minute, and then left to the next restart; a plain Delete would
; leave it there for good and the folder with it.
!macro DeleteWhenFree FILE
  Push $0
  StrCpy $0 0
  ${Do}
    ClearErrors
    Delete "${FILE}"
    ${IfNot} ${Errors}
    ${OrIf} $0 >= 300
      ${Break}
    ${EndIf}
    IntOp $0 $0 + 1
    Sleep 100
  ${Loop}
  ${If} ${Errors}
    Delete /REBOOTOK "${FILE}"
  ${EndIf}
  Pop $0
!macroend

; Only what the installer put there goes: the folder itself only if the
; user has left nothing else in it, since they may have chosen one of their
; own.
Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\LICENSE.txt"
  !insertmacro DeleteWhenFree "$INSTDIR\fibreid.exe"
  !insertmacro DeleteWhenFree "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\fibreid.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
!endif
