-- One instrument track with Borstenharfe in Ardour's headless Lua session (ardour7-lua or
-- ardour8-lua, Dummy backend), run by tests/hosts/ardour-check. It prints what Ardour reads of the plug-in's eleven
-- values, one line per value:
--   VALUE <stage> <id> <what Ardour reads, in the parameter's unit> <the sound's value>
-- and PRESETS <count>, LOADED <stage>, SKIPPED <stage> <why>, ERROR <what>. Stages: instantiated,
-- preset ("Alter Eber"), written (values set through Ardour's controls), reopened.
-- Environment: FORMAT (lv2 | vst3), SESSION (a folder that does not exist yet), STAGE (create |
-- reopen | plain, a session with the plug-in at its defaults), SOUNDS (resources/werksklaenge),
-- LOAD_VST3_PRESETS (1 where the host can), EXPECT_REOPENED (written | eber | defaults).

local format = os.getenv ("FORMAT")
local folder = os.getenv ("SESSION")
local stage = os.getenv ("STAGE")
local sounds = os.getenv ("SOUNDS")
local lv2Uri = "https://velmorasoft.example/plugins/borstenharfe"
local vst3Id = "ABCDEF019182FAEB566C6D7242687266"

-- The parameters with their names in a host and their ranges: a VST3 host reads normalised values,
-- an LV2 host the port's value, which is the parameter's own unit (a percentage's 0..1 as 0..100).
local parameters = {
  { id = "call", name = "Ruf", first = 0, last = 3 },
  { id = "source", name = "Klang", first = 0, last = 1 },
  { id = "tune", name = "Tonschärfe", first = 0, last = 1, port = 100 },
  { id = "spike", name = "Stachel", first = 0, last = 1, port = 100 },
  { id = "age", name = "Alter", first = -1, last = 1 },
  { id = "rough", name = "Rauheit", first = 0, last = 1, port = 100 },
  { id = "snout", name = "Schnauze", first = 0, last = 1, port = 100 },
  { id = "breath", name = "Atem", first = 0, last = 1, port = 100 },
  { id = "release", name = "Ausklang", first = 0.01, last = 2, centre = 0.25 },
  { id = "stall", name = "Stall", first = 0, last = 1, port = 100 },
  { id = "gain", name = "Lautstärke", first = -24, last = 6 },
}

-- What the host writes through its controls: every parameter away from the preset's value.
local written = { call = 3, source = 1, tune = 0.333, spike = 0.9, age = -0.5, rough = 0.1, snout = 0.8,
                  breath = 0.25, release = 1.2, stall = 0.6, gain = -6 }

local function skew (p)
  if not p.centre then return 1 end
  return math.log (0.5) / math.log ((p.centre - p.first) / (p.last - p.first))
end

local function fromNormalised (p, x)
  local proportion = x
  if p.centre then proportion = math.exp (math.log (math.max (x, 1e-9)) / skew (p)) end
  return p.first + proportion * (p.last - p.first)
end

local function toNormalised (p, v)
  return ((v - p.first) / (p.last - p.first)) ^ skew (p)
end

local function stateValues (file)
  local f = assert (io.open (sounds .. "/" .. file, "rb"))
  local text = f:read ("a")
  f:close ()
  local values = {}
  for id, v in text:gmatch ('id="(%w+)" value="([^"]*)"') do values[id] = tonumber (v) end
  return values
end

local defaults = { call = 0, source = 0, tune = 0.7, spike = 0.6, age = 0, rough = 0.35, snout = 0.5,
                   breath = 0, release = 0.18, stall = 0.18, gain = 0 }
local eber = stateValues ("alter-eber.state")

-- The plug-in's eleven controls by parameter ID.
local function controlsOf (insert)
  local automatable = insert:to_automatable ()
  local controls = {}
  for param in automatable:all_automatable_params ():iter () do
    local control = automatable:automation_control (param, false)
    if not control:isnil () then
      local name = control:name ()
      for _, p in ipairs (parameters) do
        if name == p.name then
          controls[p.id] = control
        end
      end
    end
  end
  return controls
end

-- A value in the parameter's unit as the format's control takes it.
local function controlValue (p, v)
  if format == "vst3" then return toNormalised (p, v) end
  return v * (p.port or 1)
end

local function setControls (insert, values)
  local controls = controlsOf (insert)
  for _, p in ipairs (parameters) do
    if controls[p.id] then controls[p.id]:set_value (controlValue (p, values[p.id]), PBD.GroupControlDisposition.NoGroup) end
  end
end

local function report (label, insert, expected)
  -- Let the engine run a few cycles first, as a musician's eye would.
  ARDOUR.LuaAPI.usleep (300000)
  local controls = controlsOf (insert)
  for _, p in ipairs (parameters) do
    local control = controls[p.id]
    if control == nil then
      print (string.format ("VALUE %s %s missing %.6g", label, p.id, expected[p.id]))
    else
      local read = control:get_value ()
      if format == "vst3" then read = fromNormalised (p, read) else read = read / (p.port or 1) end
      print (string.format ("VALUE %s %s %.6g %.6g", label, p.id, read, expected[p.id]))
    end
  end
end

ARDOUR.config ():set_hide_dummy_backend (false)
if AudioEngine:set_backend ("None (Dummy)", "", "") == nil then
  print ("ERROR no Dummy backend")
  return
end

local function instrument ()
  for route in Session:get_routes ():iter () do
    local processor = route:nth_plugin (0)
    if not processor:isnil () then return processor:to_insert () end
  end
  return nil
end

if stage == "create" or stage == "plain" then
  if create_session (folder, "borstenharfe", 48000) == nil then
    print ("ERROR cannot create the session")
    return
  end
  local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
                                         ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false,
                                         ARDOUR.PluginInfo (), nil, nil, 1, "Schweine",
                                         ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local kind = format == "lv2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
  local processor = ARDOUR.LuaAPI.new_plugin (Session, format == "lv2" and lv2Uri or vst3Id, kind, "")
  if processor:isnil () then
    print ("ERROR Ardour does not find the " .. format .. " plug-in")
    close_session ()
    return
  end
  tracks:front ():add_processor_by_index (processor, 0, nil, true)
  local insert = processor:to_insert ()
  local plugin = insert:plugin (0)

  local count = 0
  for preset in plugin:get_info ():get_presets (false):iter () do count = count + 1 end
  print ("PRESETS " .. count)
  if stage == "plain" then
    report ("instantiated", insert, defaults)
    Session:save_state ("", false, false, false, false, false)
    close_session ()
    return
  end

  report ("instantiated", insert, defaults)

  if format == "lv2" or os.getenv ("LOAD_VST3_PRESETS") == "1" then
    local preset = plugin:preset_by_label ("Alter Eber")
    if preset == nil or not preset.valid or not plugin:load_preset (preset) then
      print ("ERROR cannot load the preset \"Alter Eber\"")
    else
      print ("LOADED preset")
      report ("preset", insert, eber)
    end
  else
    -- Without the preset, the host's own controls set the sound, so the reopened session still
    -- has something other than the defaults to keep.
    print ("SKIPPED preset " .. os.getenv ("VST3_PRESET_SKIP_REASON"))
  end

  setControls (insert, written)
  report ("written", insert, written)
  Session:save_state ("", false, false, false, false, false)
  close_session ()
else
  if load_session (folder, "borstenharfe") == nil then
    print ("ERROR cannot reopen the session")
    return
  end
  local insert = instrument ()
  if insert == nil then
    print ("ERROR the reopened session has no plug-in")
  else
    local expected = ({ written = written, eber = eber, defaults = defaults })[os.getenv ("EXPECT_REOPENED") or "written"]
    report ("reopened", insert, expected)
  end
  Session:save_state ("", false, false, false, false, false)
  close_session ()
end
