-- The plug-in in a real Ardour session, headless on the Dummy backend: a stereo and a mono track with a tone,
-- the plug-in on both, a preset saved by Ardour from the new plug-in on the mono track (no program chosen yet)
-- and loaded back over other values, every factory program loaded from Ardour's preset list and its values read
-- back as the load returns (its track switched off, so that no block has run) and after the next blocks, five
-- controls set by hand and kept in a preset saved by Ardour, the session saved and reopened; then a program on
-- each track with five controls turned after it, the session saved, reopened and played, saved and reopened
-- again (every control as saved, in Ardour and in the plug-in's state in the session file); and a snapshot
-- saved with the plug-ins bypassed. Both snapshots are then reopened and the tone bounced through each track with
-- its processing: every render must hold sound and only finite samples, and each track's renders with the
-- plug-in active and bypassed must differ. scripts/test-ardour runs it as
--   ardour7-lua tests/ardour/session.lua PROJECT_FOLDER SESSION_FOLDER SNAPSHOT BYPASSED_SNAPSHOT
-- Each step is announced on a flushed line "STEP name" first, so that a step that never returns can be
-- named. A failure prints "FAIL: why"; a run that went through every step prints "ALL PASSED" last.

local root, session_dir, snapshot, bypassed_snapshot = arg[1], arg[2], arg[3], arg[4]
local tables = dofile (root .. "/tests/ardour/factory_values.lua") (root)
local params, programs = tables.params, tables.programs
local n_table = #params          -- the table's parameters, in table order
local n_controls = n_table + 1   -- and the host's bypass, which the VST3 client adds after them

local tone_samples = 96000       -- two seconds at the session's 48 kHz
local settle_cycles = 8          -- engine cycles that carry values between Ardour and the plug-in
local engine_bound_ms = 120000   -- only against a stopped engine
local tolerance = 1e-4           -- on 0..1 values; the programs' values lie much further apart
local silence = 1e-3             -- RMS, about -60 dBFS: every render of the tone lies above -40 dBFS
local read_chunk = 8192          -- samples read from a render at a time

local function say (line)
	io.stdout:write (line, "\n")
	io.stdout:flush ()
end

local function step (name)
	say ("STEP " .. name)
end

local function check (ok, why)
	if not ok then
		say ("FAIL: " .. why)
		error (why, 0)
	end
end

local function run_engine ()
	check (ARDOUR.LuaAPI.wait_for_process_callback (settle_cycles, engine_bound_ms), "the engine stopped running")
end

-- Tracks are looked up by name each time: the list new_audio_track returns hands out references into itself,
-- which are gone once Lua has collected the list.
local function session_track (name, where)
	local route = Session:route_by_name (name)
	check (not route:isnil (), "no track " .. name .. " in " .. where)
	return route:to_track ()
end

-- A track switched off runs none of its plug-ins: Ardour's route then only evaluates their automation. The
-- engine cycles that follow let a block already under way when it went off come to its end.
local function switch_off (route)
	route:set_active (false, nil)
	check (not route:active (), "Ardour does not switch the " .. route:name () .. " track off")
	run_engine ()
end

local function read_values (insert)
	local values = {}
	for i = 0, insert:plugin (0):parameter_count () - 1 do
		values[i + 1] = ARDOUR.LuaAPI.get_plugin_insert_param (insert, i, false)
	end
	return values
end

local function control_name (i)
	return i <= n_table and params[i].name or "host bypass"
end

local function differences (got, want)
	local list = {}
	for i = 1, n_controls do
		if math.abs (got[i] - want[i]) > tolerance then
			list[#list + 1] = string.format ("%s %.5f (expected %.5f)", control_name (i), got[i], want[i])
		end
	end
	return list
end

local function count_changed (before, after)
	local n = 0
	for i = 1, n_controls do
		if math.abs (after[i] - before[i]) > tolerance then
			n = n + 1
		end
	end
	return n
end

local function check_values (what, got, want)
	local diffs = differences (got, want)
	check (#diffs == 0, string.format ("%s: %d of %d controls differ: %s", what, #diffs, n_controls,
		table.concat (diffs, ", ")))
end

-- A program sets every parameter but the plug-in's own bypass, which stays as it was, as does the host's.
local function program_values (program, before)
	local want = {}
	for i = 1, n_table do
		want[i] = program.normalised[i]
	end
	want[tables.index.m_bypass] = before[tables.index.m_bypass]
	want[n_controls] = before[n_controls]
	return want
end

local function find_plugin ()
	for info in ARDOUR.LuaAPI.list_plugins ():iter () do
		if info.type == ARDOUR.PluginType.VST3 and info.name == "VELTRA NIMBO" then
			return info
		end
	end
end

local function program_uri (uid, k)
	return string.format ("VST3-P:%s:%04d", uid, k - 1)
end

-- Loads a preset from Ardour's list and checks every control as the load returns and after the next blocks.
-- A preset saved in Ardour is the plug-in's state, which the controller takes as it is handed over, before the
-- changes still queued for the next block. A program's values the plug-in reports to Ardour while Ardour selects
-- it: with `route`, the plug-in's track, the load is made with the track switched off, so that no block can
-- have brought them over by the time they are read.
local function load_preset (insert, record, want, what, route)
	local before = read_values (insert)
	check (#differences (before, want) > 0, what .. ": the plug-in holds those values already, so loading proves nothing")
	if route then
		switch_off (route)
	end
	check (insert:plugin (0):load_preset (record), what .. ": Ardour refused to load it")
	check_values (what .. ", as the load returns", read_values (insert), want)
	if route then
		route:set_active (true, nil)
		check (route:active (), "Ardour does not switch the " .. route:name () .. " track on again")
	end
	run_engine ()
	local after = read_values (insert)
	check_values (what, after, want)
	return count_changed (before, after)
end

local function program_number (name)
	for k, program in ipairs (programs) do
		if program.name == name then
			return k
		end
	end
	check (false, "no factory program \"" .. name .. "\"")
end

local function load_program (track, uid, k)
	local program, insert = programs[k], track.insert
	local record = insert:plugin (0):preset_by_uri (program_uri (uid, k))
	check (record ~= nil and record.label == program.name,
		string.format ("Ardour's preset %d on the %s track is not the program \"%s\"", k - 1, track.name, program.name))
	local want = program_values (program, read_values (insert))
	local what = string.format ("program \"%s\" on the %s track", program.name, track.name)
	local changed = load_preset (insert, record, want, what, session_track (track.name, "the new session"))
	say (string.format ("ok: %s track, program \"%s\": %d controls changed, all %d as the program sets them, %s",
		track.name, program.name, changed, n_controls, "as the load returns and after the next blocks"))
end

-- Sets controls in the table's units ({ id, value } each, every one away from its value now), as a user does
-- in Ardour, and gives the values of all controls then. What Ardour sets reaches the plug-in with the next
-- blocks, before its state is taken for a preset.
local function set_by_hand (insert, controls, what)
	local values = read_values (insert)
	for _, control in ipairs (controls) do
		local id, i = control[1], tables.index[control[1]]
		local v = tables.normalise (params[i], control[2])
		check (math.abs (values[i] - v) > tolerance, what .. ": " .. id .. " holds its new value already")
		check (ARDOUR.LuaAPI.set_plugin_insert_param (insert, i - 1, v), "Ardour does not set " .. id)
		values[i] = v
	end
	run_engine ()
	check_values (what, read_values (insert), values)
	return values
end

-- Saves the plug-in's state as a user preset in Ardour, which writes it as a file; gives its record in the list.
local function save_user_preset (insert, name)
	local saved = insert:plugin (0):save_preset (name)
	check (saved.valid and saved.user, "Ardour saved no user preset \"" .. name .. "\"")
	local file = io.open (os.getenv ("HOME") .. "/.vst3/presets/VORIX/VELTRA NIMBO/" .. name .. ".vstpreset", "rb")
	check (file ~= nil, "Ardour wrote no preset file " .. name .. ".vstpreset")
	file:close ()
	local record = insert:plugin (0):preset_by_label (name)
	check (record ~= nil and record.user, "Ardour's preset list has no user preset \"" .. name .. "\"")
	return record
end

local function add_tone (track)
	-- Ardour's own sine generator, bounced into a region of the track and taken out again. The track is off
	-- meanwhile, so that the engine does not run the generator on before the bounce: the tone is the same in
	-- every run.
	track:set_active (false, nil)
	local generator = ARDOUR.LuaAPI.new_luaproc (Session, "SinGen")
	check (not generator:isnil (), "Ardour has no SinGen generator")
	check (track:add_processor_by_index (generator, 0, nil, true) == 0, "SinGen does not go on " .. track:name ())
	local region = track:bounce_range (0, tone_samples, ARDOUR.InterThreadInfo (), generator, true, "tone", false)
	check (not region:isnil (), "no tone bounced on " .. track:name ())
	check (track:remove_processor (generator, nil, true) == 0, "SinGen does not leave " .. track:name ())
	track:set_active (true, nil)
	-- Put in as Ardour's editor inserts a region, in an undoable operation that extends the session range.
	local playlist = track:playlist ()
	Session:begin_reversible_command ("insert region")
	playlist:to_stateful ():clear_changes ()
	playlist:add_region (region, Temporal.timepos_t (0), 1, false)
	Session:add_stateful_diff_command (playlist:to_statefuldestructible ())
	Session:commit_reversible_command (nil)
end

local function insert_plugin (track, info)
	local processor = ARDOUR.LuaAPI.new_plugin (Session, info.unique_id, ARDOUR.PluginType.VST3, "")
	check (not processor:isnil (), "Ardour cannot make the plug-in")
	check (track:add_processor_by_index (processor, 0, nil, true) == 0, "the plug-in does not go on " .. track:name ())
	local insert = processor:to_insert ()
	local plugin = insert:plugin (0)
	check (plugin:parameter_count () == n_controls,
		string.format ("Ardour lists %d controls, %d expected", plugin:parameter_count (), n_controls))
	local names = {}
	for i = 0, n_controls - 1 do
		local _, ref = plugin:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
		local label = ref[2].label
		local want = i < n_table and params[i + 1].name or "Bypass"
		check (plugin:parameter_is_control (i) and plugin:parameter_is_input (i) and label == want,
			string.format ("control %d is \"%s\", an input \"%s\" expected", i, label, want))
		names[#names + 1] = label
	end
	say (string.format ("ok: %s track: the plug-in takes %d and gives %d channels", track:name (),
		insert:input_streams ():n_audio (), insert:output_streams ():n_audio ()))
	return insert, names
end

local function route_insert (name)
	local insert = session_track (name, "the reopened session"):nth_plugin (0):to_insert ()
	check (not insert:isnil (), "no plug-in on " .. name .. " in the reopened session")
	return insert
end

-- The samples of a bounced region, { channel = { samples } }.
local function read_region (region, what)
	local readable = region:to_audioregion ():to_readable ()
	local length = readable:readable_length ()
	check (length == tone_samples, string.format ("%s: %d samples, %d expected", what, length, tone_samples))
	local buffer = ARDOUR.DSP.DspShm (read_chunk)
	local channels = {}
	for c = 0, readable:n_channels () - 1 do
		local samples = {}
		while #samples < length do
			local n = readable:read (buffer:to_float (0), #samples, math.min (read_chunk, length - #samples), c)
			check (n > 0, what .. ": channel " .. c + 1 .. " ends early")
			local data = buffer:to_float (0):array ()
			for i = 1, n do
				samples[#samples + 1] = data[i]
			end
		end
		channels[c + 1] = samples
	end
	return channels
end

-- Reopens a snapshot and bounces the tone through each track with its processing, up to the track's outputs;
-- gives { track name = the render's channels }.
local function render_snapshot (name, tracks)
	check (load_session (session_dir, name), "Ardour did not open the snapshot " .. name)
	run_engine ()
	local renders = {}
	for _, track in ipairs (tracks) do
		local route = session_track (track.name, "the snapshot " .. name)
		local region = route:bounce_range (0, tone_samples, ARDOUR.InterThreadInfo (), route:main_outs (), false, "render",
			false)
		check (not region:isnil (), "no render of the " .. track.name .. " track in the snapshot " .. name)
		renders[track.name] = read_region (region, "the render of the " .. track.name .. " track in the snapshot " .. name)
	end
	close_session ()
	return renders
end

-- The RMS of all channels of a render, or of its difference from another one.
local function rms (channels, other)
	local sum, n = 0, 0
	for c, samples in ipairs (channels) do
		for i, x in ipairs (samples) do
			local v = other and x - other[c][i] or x
			sum, n = sum + v * v, n + 1
		end
	end
	return math.sqrt (sum / n)
end

local function all_finite (channels)
	for _, samples in ipairs (channels) do
		for _, x in ipairs (samples) do
			if x ~= x or math.abs (x) == math.huge then
				return false
			end
		end
	end
	return true
end

-- A track's renders with the plug-in active and bypassed: both hold sound and only finite samples, and differ.
local function compare_renders (where, active, bypassed)
	check (#active > 0 and #active == #bypassed, "the " .. where .. " track's renders differ in channels")
	for _, render in ipairs ({ active, bypassed }) do
		check (all_finite (render), "a render of the " .. where .. " track holds a sample that is not a finite number")
	end
	local levels = { active = rms (active), bypassed = rms (bypassed), difference = rms (active, bypassed) }
	say (string.format ("ok: %s track: %d frames of %d channels; RMS active %.4f, bypassed %.4f, difference %.4f", where,
		#active[1], #active, levels.active, levels.bypassed, levels.difference))
	for _, state in ipairs ({ "active", "bypassed" }) do
		check (levels[state] >= silence, string.format ("the %s track's render with the plug-in %s is silent (RMS %.6f)",
			where, state, levels[state]))
	end
	check (levels.difference >= silence, string.format (
		"the %s track's renders with the plug-in active and bypassed are the same (RMS of the difference %.6f)", where,
		levels.difference))
end

local base64_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"

local function base64_decode (text)
	local digit = {}
	for i = 1, #base64_digits do
		digit[base64_digits:byte (i)] = i - 1
	end
	local bytes, bits, held = {}, 0, 0
	for i = 1, #text do
		local v = digit[text:byte (i)]
		if v then
			bits, held = ((bits << 6) | v) & 0xFFFF, held + 6
			if held >= 8 then
				held = held - 8
				bytes[#bytes + 1] = string.char ((bits >> held) & 0xFF)
			end
		end
	end
	return table.concat (bytes)
end

-- The plug-in's own values as a session file keeps them, { track name = { control = 0..1 value } }: the plug-in's
-- state (the "chunk" of each track's plug-in, in base64) holds its XML, one element per parameter in real units.
local function plugin_states (file_name)
	local file = io.open (file_name, "rb")
	check (file ~= nil, "no session file " .. file_name)
	local text = file:read ("a")
	file:close ()
	local states = {}
	for route in text:gmatch ("<Route .-</Route>") do
		local name = route:match ('^<Route [^>]-name="([^"]*)"')
		local chunk = route:match ("<chunk>(.-)</chunk>")
		if name and chunk then
			local state = base64_decode (chunk)
			local values = {}
			for id, value in state:gmatch ('<PARAM id="([%w_]+)" value="([^"]*)"/>') do
				local i = tables.index[id]
				check (i ~= nil and tonumber (value) ~= nil, "the plug-in's state on " .. name .. " holds " .. id .. "=" .. value)
				values[i] = tables.normalise (params[i], tonumber (value))
			end
			states[name] = values
		end
	end
	return states
end

-- Every table parameter of the plug-in's own state against the controls it should hold.
local function check_plugin_state (what, state, want)
	check (state ~= nil, what .. ": no plug-in state in the session file")
	local diffs = {}
	for i = 1, n_table do
		if state[i] == nil or math.abs (state[i] - want[i]) > tolerance then
			diffs[#diffs + 1] = string.format ("%s %s (expected %.5f)", params[i].name,
				state[i] and string.format ("%.5f", state[i]) or "missing", want[i])
		end
	end
	check (#diffs == 0, string.format ("%s: %d of %d parameters differ: %s", what, #diffs, n_table,
		table.concat (diffs, ", ")))
end

-- The transport rolling for a second of the engine's time, then stopped.
local function play_a_second ()
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	check (ARDOUR.LuaAPI.wait_for_process_callback (math.ceil (48000 / Session:get_block_size ()), engine_bound_ms),
		"the engine stopped running")
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	run_engine ()
end

step ("create the session")
check (create_session (session_dir, snapshot, 48000), "no session made in " .. session_dir)
local info = find_plugin ()
check (info ~= nil, "Ardour's plug-in list has no VST3 \"VELTRA NIMBO\" (the scanner's cache not taken?)")
local uid = info.unique_id

local tracks = { { name = "Stereo", channels = 2 }, { name = "Mono", channels = 1 } }
step ("make a stereo and a mono track with a tone")
for _, track in ipairs (tracks) do
	Session:new_audio_track (track.channels, track.channels, nil, 1, track.name, ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	add_tone (session_track (track.name, "the new session"))
end
local range = Session:locations ():session_range_location ()
check (range ~= nil and range:length ():samples () >= tone_samples, "the session range does not take in the tone")

for _, track in ipairs (tracks) do
	step ("insert the plug-in on the " .. track.name .. " track")
	local names
	track.insert, names = insert_plugin (session_track (track.name, "the new session"), info)
	if track == tracks[1] then
		say (string.format ("ok: Ardour lists %d controls: %s", #names, table.concat (names, ", ")))
	end
end
local stereo, mono = tracks[1].insert, tracks[2].insert
run_engine ()

-- A new plug-in stands on its program "Deep Space Vocal", and Ardour must show that, not the controls'
-- defaults: a preset saved from what Ardour shows is the plug-in's state, and loads back as that.
step ("save a preset from the new plug-in on the Mono track")
local fresh = read_values (mono)
check_values ("the new plug-in on the Mono track", fresh, program_values (programs[2], fresh))
say (string.format ("ok: Mono track, the new plug-in: all %d controls as program \"%s\" sets them", n_controls,
	programs[2].name))
local fresh_values = set_by_hand (mono, { { "m_vol", -6 }, { "flt_cut", 800 } }, "the controls set on the new plug-in")
local fresh_record = save_user_preset (mono, "fresh")

step ("load the preset of the new plug-in back over other values")
set_by_hand (mono, { { "m_vol", -12 }, { "sat_drive", 0.9 }, { "dly_note", 3 } }, "the controls set over the preset")
local changed_back = load_preset (mono, fresh_record, fresh_values, "the preset of the new plug-in")
say (string.format ("ok: preset \"fresh\": %d controls changed back, all %d as saved", changed_back, n_controls))

step ("Ardour's preset list")
for k = 1, #programs do
	check (stereo:plugin (0):preset_by_label (programs[k].name) ~= nil, "no preset \"" .. programs[k].name .. "\"")
end
check (stereo:plugin (0):preset_by_uri (program_uri (uid, #programs + 1)) == nil,
	"Ardour lists more programs than the plug-in's " .. #programs)

-- Each program over a different one: the last first, then the first to the one before the last.
local order = { #programs }
for k = 1, #programs - 1 do
	order[#order + 1] = k
end
for _, track in ipairs (tracks) do
	for _, k in ipairs (order) do
		step (string.format ("load program \"%s\" on the %s track", programs[k].name, track.name))
		load_program (track, uid, k)
	end
end

step ("set five controls by hand")
-- In the table's units: a choice's index, Hz, a switch, the tilt, dB.
local mine = set_by_hand (stereo, { { "dly_note", 3 }, { "flt_cut", 800 }, { "rev_freeze", 1 }, { "m_color", 0.5 },
	{ "m_vol", -6 } }, "the controls set by hand")

step ("save a preset in Ardour")
local record = save_user_preset (stereo, "mine")

step ("load program \"Radio Vieja\" over it")
load_program (tracks[1], uid, program_number ("Radio Vieja"))

step ("load the saved preset")
local changed = load_preset (stereo, record, mine, "the preset saved in Ardour")
say (string.format ("ok: preset \"mine\": %d controls changed back, all %d as saved", changed, n_controls))

-- The preset right after a program, with no block between (the track off): Ardour holds its lock across the
-- preset's load, and the program's values it still has queued for the next block must not undo the preset.
-- Another program than the one the track last had: the plug-in takes the program it holds as no change.
step ("load program \"Golpe Seco\", then at once the saved preset")
do
	local route = session_track ("Stereo", "the new session")
	local program = stereo:plugin (0):preset_by_uri (program_uri (uid, program_number ("Golpe Seco")))
	check (program ~= nil, "Ardour's list has no program \"Golpe Seco\"")
	switch_off (route)
	check (stereo:plugin (0):load_preset (program), "Ardour refused to load program \"Golpe Seco\"")
	check (#differences (read_values (stereo), mine) > 0, "program \"Golpe Seco\" leaves the preset's values")
	check (stereo:plugin (0):load_preset (record), "Ardour refused to load the preset saved in Ardour")
	check_values ("the preset right after a program, as the load returns", read_values (stereo), mine)
	route:set_active (true, nil)
	check (route:active (), "Ardour does not switch the Stereo track on again")
	run_engine ()
	check_values ("the preset right after a program", read_values (stereo), mine)
	say (string.format ("ok: preset \"mine\" right after a program: all %d as saved", n_controls))
end

step ("save the session")
for _, track in ipairs (tracks) do
	track.saved = read_values (track.insert)
end
check (Session:save_state ("", false, false, false, false, false) == 0, "Ardour did not save the session")

step ("close the session")
close_session ()

step ("reopen the session")
check (load_session (session_dir, snapshot), "Ardour did not reopen the session")
for _, track in ipairs (tracks) do
	track.insert = route_insert (track.name)
end
run_engine ()
for _, track in ipairs (tracks) do
	check_values ("the reopened " .. track.name .. " track", read_values (track.insert), track.saved)
	say (string.format ("ok: reopened %s track: %d of %d controls as saved", track.name, n_controls, n_controls))
end

-- As a user works: a factory program picked in Ardour on each track, then controls turned by hand, some that the
-- program set and some that it left; the session saved, closed and reopened; played, saved again, reopened.
-- Reopening, Ardour selects the session's last program first, then sets the saved values and hands over the
-- plug-in's state: the values turned after the program must come back, in Ardour and in the plug-in's state.
local after_program = {
	Stereo = { program = "Radio Vieja",
		controls = { { "m_vol", -6 }, { "dly_mix", 0.77 }, { "rev_size", 0.123 }, { "foc_on", 1 }, { "sat_drive", 0.9 } } },
	Mono = { program = "Golpe Seco",
		controls = { { "m_vol", -9 }, { "dly_mix", 0.66 }, { "foc_att", 0.2 }, { "rev_size", 0.234 }, { "sat_drive", 0.8 } } },
}
for _, track in ipairs (tracks) do
	local plan = after_program[track.name]
	step (string.format ("load program \"%s\" on the %s track and turn five controls", plan.program, track.name))
	load_program (track, uid, program_number (plan.program))
	track.saved = set_by_hand (track.insert, plan.controls,
		string.format ("the controls turned after program \"%s\" on the %s track", plan.program, track.name))
end
check (Session:save_state ("", false, false, false, false, false) == 0, "Ardour did not save the session")

for round = 1, 2 do
	step ("close and reopen the session saved after the programs, time " .. round)
	close_session ()
	check (load_session (session_dir, snapshot), "Ardour did not reopen the session")
	for _, track in ipairs (tracks) do
		track.insert = route_insert (track.name)
	end
	run_engine ()
	play_a_second ()
	for _, track in ipairs (tracks) do
		check_values (string.format ("the reopened %s track (time %d)", track.name, round), read_values (track.insert),
			track.saved)
	end
	step ("save the reopened session, time " .. round)
	check (Session:save_state ("", false, false, false, false, false) == 0, "Ardour did not save the session")
	local states = plugin_states (session_dir .. "/" .. snapshot .. ".ardour")
	for _, track in ipairs (tracks) do
		check_plugin_state (string.format ("the plug-in's state on the reopened %s track (time %d)", track.name, round),
			states[track.name], track.saved)
		say (string.format ("ok: %s track reopened after program \"%s\" and five controls, time %d: all %d controls "
			.. "as saved, in Ardour and in the plug-in's state", track.name, after_program[track.name].program, round,
			n_controls))
	end
end

step ("save a snapshot with the plug-ins bypassed")
for _, track in ipairs (tracks) do
	track.insert:enable (false)
end
run_engine ()
for _, track in ipairs (tracks) do
	check (not track.insert:enabled () and read_values (track.insert)[n_controls] > 0.5,
		"the host's bypass is not on for the " .. track.name .. " track")
end
check (Session:save_state (bypassed_snapshot, false, false, false, false, false) == 0, "Ardour did not save the snapshot")

step ("close the session")
close_session ()

local renders = {}
for _, name in ipairs ({ snapshot, bypassed_snapshot }) do
	step ("render the snapshot " .. name)
	renders[name] = render_snapshot (name, tracks)
end

step ("compare the renders")
for _, track in ipairs (tracks) do
	compare_renders (track.name, renders[snapshot][track.name], renders[bypassed_snapshot][track.name])
end
say ("ALL PASSED")
