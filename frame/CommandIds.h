#pragma once

#include "platform/Types.h"

// Command ids of the editor's menus and toolbars.
namespace cmd
{
inline constexpr UINT FileNew = 57600;
inline constexpr UINT FileOpen = 57601;
inline constexpr UINT FileClose = 57602;
inline constexpr UINT FileSave = 57603;
inline constexpr UINT FileSaveAs = 57604;
inline constexpr UINT FilePrint = 57607;
inline constexpr UINT EditCopy = 57634;
inline constexpr UINT EditCut = 57635;
inline constexpr UINT EditPaste = 57637;
inline constexpr UINT EditUndo = 57643;
inline constexpr UINT EditRedo = 57644;
inline constexpr UINT AppAbout = 57664;
inline constexpr UINT AppExit = 57665;
inline constexpr UINT ViewStatusBar = 59393;
inline constexpr UINT ViewCustomize = 126;
inline constexpr UINT LibraryAddFolder = 32810;
inline constexpr UINT LibraryResetFolders = 32811;
inline constexpr UINT EditPreferences = 32812;
inline constexpr UINT EditSelectAll = 57642;
inline constexpr UINT EditDuplicate = 32813;
inline constexpr UINT EditPasteHere = 32814;
inline constexpr UINT ViewFrameSelection = 32815;
inline constexpr UINT ViewFrameAll = 32816;
inline constexpr UINT EditDelete = 57632;
inline constexpr UINT EditSelectNone = 32817;
inline constexpr UINT EditInvertSelection = 32818;
inline constexpr UINT EditHideSelection = 32819;
inline constexpr UINT EditHideOthers = 32820;
inline constexpr UINT EditShowHidden = 32821;
inline constexpr UINT EditLockSelection = 32822;
inline constexpr UINT EditUnlockAll = 32823;
inline constexpr UINT EditSelectSameKind = 32824;
inline constexpr UINT EditReplaceKind = 32825;
// The magnet's grid step, halved and doubled ([ and ]).
inline constexpr UINT ViewGridSmaller = 32826;
inline constexpr UINT ViewGridLarger = 32827;
// Alt+arrows, Alt+Page Up/Down: the selection by one grid step.
inline constexpr UINT EditNudgeLeft = 32830;
inline constexpr UINT EditNudgeRight = 32831;
inline constexpr UINT EditNudgeForward = 32832;
inline constexpr UINT EditNudgeBack = 32833;
inline constexpr UINT EditNudgeUp = 32834;
inline constexpr UINT EditNudgeDown = 32835;
// Align minimum, centre, maximum on X, then Y, then Z; Distribute on X, Y,
// Z; Drop to Surface.
inline constexpr UINT EditAlignFirst = 32836; // to 32844
inline constexpr UINT EditDistributeFirst = 32845; // to 32847
inline constexpr UINT EditDropToSurface = 32848;

// The edit toolbar's tools, and the range the frame handles.
inline constexpr UINT ToolNone = 32771;
inline constexpr UINT ToolMove = 32772;
inline constexpr UINT ToolRotate = 32773;
inline constexpr UINT ToolScale = 32774;
inline constexpr UINT ToolCube = 32775;
inline constexpr UINT ToolMagnet = 32776;
inline constexpr UINT ToolRandomAngle = 32777;
inline constexpr UINT ToolRandomSize = 32778;
inline constexpr UINT ToolPerspective = 32779;
inline constexpr UINT ToolIsometric = 32781;
inline constexpr UINT ToolTop = 32800;
inline constexpr UINT ToolGrid = 32801;
// Placement and the centre handle rest on surfaces; turned to their
// normal; the gizmo along the object's own axes.
inline constexpr UINT ToolSurfaces = 32802;
inline constexpr UINT ToolAlignToNormal = 32803;
inline constexpr UINT ToolLocalAxes = 32804;
inline constexpr UINT ToolFirst = 32771;
inline constexpr UINT ToolLast = 32804;
// Scripts: the console, reloading and the folder of extensions; the
// actions extensions register take ids from ExtensionFirst on.
inline constexpr UINT ScriptConsole = 32853;
// Apart from the nudges' ids, which they once shared.
inline constexpr UINT ScriptReload = 32849;
inline constexpr UINT ScriptOpenFolder = 32850;
// Groups: Ctrl+G, Ctrl+Shift+G.
inline constexpr UINT EditGroup = 32851;
inline constexpr UINT EditUngroup = 32852;
// Linked copies: Ctrl+Alt+D; Make Unique.
inline constexpr UINT EditDuplicateLinked = 32854;
inline constexpr UINT EditMakeUnique = 32855;
// Prefabs: a group saved into the prefab folder; a placed copy written back.
inline constexpr UINT EditSaveAsPrefab = 32856;
inline constexpr UINT EditUpdatePrefab = 32857;
// The duplicate switch: Duplicate and Shift+drag make linked copies.
inline constexpr UINT EditCopiesLinked = 32858;
inline constexpr UINT ExtensionFirst = 46000;
inline constexpr UINT ExtensionLast = 46999;
} // namespace cmd
