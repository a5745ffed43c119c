<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="enemy_rings" tilewidth="320" tileheight="320" tilecount="3" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0">
  <properties>
   <property name="fileName" value="enemy_ring_1.png"/>
  </properties>
  <image width="160" height="160" source="tiled_enemy_ring_1.png"/>
 </tile>
 <tile id="1">
  <properties>
   <property name="fileName" value="enemy_ring_2.png"/>
  </properties>
  <image width="240" height="240" source="tiled_enemy_ring_2.png"/>
 </tile>
 <tile id="2">
  <properties>
   <property name="fileName" value="enemy_ring_3.png"/>
  </properties>
  <image width="320" height="320" source="tiled_enemy_ring_3.png"/>
 </tile>
</tileset>
