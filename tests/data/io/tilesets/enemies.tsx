<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="enemies" tilewidth="48" tileheight="48" tilecount="3" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <properties>
  <property name="kind" value="enemies"/>
 </properties>
 <tile id="0" type="ring">
  <properties>
   <property name="fileName" value="enemy_ring_1.png"/>
   <property name="damage" type="int" value="2"/>
  </properties>
  <image width="32" height="32" source="ring1.png"/>
 </tile>
 <tile id="1">
  <properties>
   <property name="fileName" value="main_box.png"/>
  </properties>
  <image width="32" height="32" source="box.png"/>
 </tile>
 <tile id="3" type="ring">
  <properties>
   <property name="fileName" value="enemy_ring_3.png"/>
   <property name="notes">spins
twice</property>
  </properties>
  <image width="48" height="48" source="ring3.png"/>
 </tile>
</tileset>
