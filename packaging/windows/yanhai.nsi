; The per-user Windows installer of yanhai: no administrator rights, everything under the user's
; own folders and HKCU. Built by packaging/windows/build-installer.sh, which passes
;   VERSION  the program's version (x.y.z)      APP_ID  the bundle identifier
;   FILES    the folder of the files to install  ICON    the program's .ico
;   OUT      the installer to write
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define PRODUCT "青简文典"
!define PUBLISHER "yanhai developers"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
; The client key of the WebView2 runtime (Evergreen), as Microsoft documents its detection.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_DOWNLOAD "https://developer.microsoft.com/microsoft-edge/webview2/"

Name "${PRODUCT}"
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\yanhai"
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
BrandingText "yanhai ${VERSION}"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "yanhai"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "yanhai ${VERSION} setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 The yanhai authors. SPDX-License-Identifier: MIT; the dictionary's sources under their own licences"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first is the default where the user's language is none of these.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "TradChinese"

LangString SecProgram ${LANG_ENGLISH} "${PRODUCT} (program and dictionary)"
LangString SecProgram ${LANG_SIMPCHINESE} "${PRODUCT}（程序与词典）"
LangString SecProgram ${LANG_TRADCHINESE} "${PRODUCT}（程式與辭典）"
LangString SecDesktop ${LANG_ENGLISH} "Desktop shortcut"
LangString SecDesktop ${LANG_SIMPCHINESE} "桌面快捷方式"
LangString SecDesktop ${LANG_TRADCHINESE} "桌面捷徑"
LangString WebView2Missing ${LANG_ENGLISH} "${PRODUCT} needs the Microsoft Edge WebView2 Runtime, which is not installed on this computer.$\r$\n$\r$\nThe installation continues; before you start ${PRODUCT}, download and install the runtime (the Evergreen bootstrapper) from:$\r$\n${WEBVIEW2_DOWNLOAD}"
LangString WebView2Missing ${LANG_SIMPCHINESE} "${PRODUCT}需要 Microsoft Edge WebView2 运行时，但本机尚未安装。$\r$\n$\r$\n安装将继续进行；启动${PRODUCT}之前，请从以下地址下载并安装该运行时（Evergreen 引导程序）：$\r$\n${WEBVIEW2_DOWNLOAD}"
LangString WebView2Missing ${LANG_TRADCHINESE} "${PRODUCT}需要 Microsoft Edge WebView2 執行階段，但本機尚未安裝。$\r$\n$\r$\n安裝將繼續進行；啟動${PRODUCT}之前，請從以下網址下載並安裝該執行階段（Evergreen 啟動程式）：$\r$\n${WEBVIEW2_DOWNLOAD}"
LangString RemoveProfile ${LANG_ENGLISH} "Also remove the browser data of ${PRODUCT} (cache and page storage) in$\r$\n$LOCALAPPDATA\${APP_ID}?"
LangString RemoveProfile ${LANG_SIMPCHINESE} "是否同时删除${PRODUCT}的浏览数据（缓存与页面存储）？$\r$\n$LOCALAPPDATA\${APP_ID}"
LangString RemoveProfile ${LANG_TRADCHINESE} "是否一併刪除${PRODUCT}的瀏覽資料（快取與頁面儲存）？$\r$\n$LOCALAPPDATA\${APP_ID}"

; The runtime counts as installed when "pv" under its client key holds a version other than
; 0.0.0.0: machine-wide (the 32-bit registry view of a 64-bit Windows) or for this user.
Function WebView2Installed
  SetRegView 32
  ReadRegStr $0 HKLM "SOFTWARE\${WEBVIEW2_CLIENT}" "pv"
  SetRegView 64
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == "0.0.0.0"
    StrCpy $0 ""
  ${EndIf}
FunctionEnd

Function .onInit
  SetRegView 64
  Call WebView2Installed
  ${If} $0 == ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(WebView2Missing)" /SD IDOK
  ${EndIf}
FunctionEnd

; The program reads "./dict.db": it starts in the install folder.
Function StartProgram
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\yanhai.exe"'
FunctionEnd

Section "$(SecProgram)" SecProgram
  SectionIn RO
  SetOverwrite on
  SetOutPath "$INSTDIR\licences\moe-revised"
  File "${FILES}\licences\moe-revised\*.*"
  SetOutPath "$INSTDIR\licences"
  File "${FILES}\licences\*.txt"
  SetOutPath "$INSTDIR"
  File "${FILES}\yanhai.exe"
  File "${FILES}\WebView2Loader.dll"
  File "${FILES}\dict.db"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut's working folder is $OUTDIR, the install folder.
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\yanhai.exe" "" "$INSTDIR\yanhai.exe" 0

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\yanhai.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" "$0"
SectionEnd

Section /o "$(SecDesktop)" SecDesktop
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\yanhai.exe" "" "$INSTDIR\yanhai.exe" 0
SectionEnd

; Removes exactly what the installer made; a folder goes only when it is then empty.
Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  Delete "$INSTDIR\yanhai.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\dict.db"
  !include "${FILES}\licences.nsh"
  RMDir "$INSTDIR\licences\moe-revised"
  RMDir "$INSTDIR\licences"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINST_KEY}"
  ; The web view's profile is the user's data: removed only when the user says so; a silent
  ; uninstall keeps it.
  ${If} ${FileExists} "$LOCALAPPDATA\${APP_ID}\*.*"
    MessageBox MB_YESNO|MB_ICONQUESTION "$(RemoveProfile)" /SD IDNO IDNO keep_profile
    RMDir /r "$LOCALAPPDATA\${APP_ID}"
    keep_profile:
  ${EndIf}
SectionEnd
