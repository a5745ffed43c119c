# shellcheck shell=bash disable=SC2034  # read by the scripts that source this
# The sound files the game plays, shared by build.sh and check.sh.
# Music loops and effects are levelled separately, so they are listed apart.

MUSIC=(BGM_Title BGM_InGame BGM_Result)

EFFECTS=(
  SE_Button SE_Gamestart SE_Ball SE_Safe SE_Coin SE_Hiscore
  SE_dead SE_Gameover SE_GachaTurn SE_GachaRoll SE_Item
)
