// One colour for every pixel, set per entity.
float4 Colour = {0, 0, 0, 1};
float4 Flat() : COLOR { return Colour; }
