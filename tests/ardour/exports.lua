-- The two exports of the session (float WAV files from ardour7-export): the plug-ins active and bypassed.
-- Both must hold sound, only finite samples, and differ from each other. scripts/test-ardour runs it as
--   ardour7-lua tests/ardour/exports.lua ACTIVE.wav BYPASSED.wav
-- and takes the line "ALL PASSED" as success; a failure prints "FAIL: why".

local silence = 1e-3   -- RMS, about -60 dBFS: the tone is at -18 dBFS

local function fail (why)
	io.stdout:write ("FAIL: ", why, "\n")
	io.stdout:flush ()
	error (why, 0)
end

-- { channels, rate, samples = { interleaved } } of a 32-bit float WAV file.
local function read_wav (path)
	local f = io.open (path, "rb") or fail ("no export " .. path)
	local bytes = f:read ("a")
	f:close ()
	if #bytes < 12 or bytes:sub (1, 4) ~= "RIFF" or bytes:sub (9, 12) ~= "WAVE" then
		fail (path .. " is not a WAV file")
	end
	local wav, data = {}, nil
	local at = 13
	while at + 8 <= #bytes + 1 do
		local id, size = bytes:sub (at, at + 3), string.unpack ("<I4", bytes, at + 4)
		local body = at + 8
		if body + size > #bytes + 1 then
			fail (path .. ": chunk " .. id .. " runs past the end")
		end
		if id == "fmt " then
			local format, channels, rate, _, _, bits = string.unpack ("<I2I2I4I4I2I2", bytes, body)
			if format == 0xFFFE and size >= 40 then
				format = string.unpack ("<I2", bytes, body + 24)
			end
			if format ~= 3 or bits ~= 32 then
				fail (string.format ("%s: format %d with %d bits, 32-bit float expected", path, format, bits))
			end
			wav.channels, wav.rate = channels, rate
		elseif id == "data" then
			data = { from = body, size = size }
		end
		at = body + size + size % 2
	end
	if not wav.channels or not data then
		fail (path .. ": no format or no data")
	end
	wav.samples = {}
	for i = 0, data.size // 4 - 1 do
		wav.samples[i + 1] = string.unpack ("<f", bytes, data.from + 4 * i)
	end
	return wav
end

local function rms (samples, other)
	local sum = 0
	for i, x in ipairs (samples) do
		local v = other and x - other[i] or x
		sum = sum + v * v
	end
	return math.sqrt (sum / #samples)
end

local active, bypassed = read_wav (arg[1]), read_wav (arg[2])
if active.channels ~= bypassed.channels or active.rate ~= bypassed.rate or #active.samples ~= #bypassed.samples then
	fail ("the exports differ in channels, rate or length")
end
if #active.samples == 0 then
	fail ("the exports are empty")
end
for _, wav in ipairs ({ active, bypassed }) do
	for _, x in ipairs (wav.samples) do
		if x ~= x or math.abs (x) == math.huge then
			fail ("an export holds a sample that is not a finite number")
		end
	end
end

local levels = { active = rms (active.samples), bypassed = rms (bypassed.samples),
	difference = rms (active.samples, bypassed.samples) }
io.stdout:write (string.format ("ok: %d frames of %d channels at %d Hz; RMS active %.4f, bypassed %.4f, difference %.4f\n",
	#active.samples // active.channels, active.channels, active.rate, levels.active, levels.bypassed, levels.difference))
for _, what in ipairs ({ "active", "bypassed" }) do
	if levels[what] < silence then
		fail (string.format ("the export with the plug-ins %s is silent (RMS %.6f)", what, levels[what]))
	end
end
if levels.difference < silence then
	fail (string.format ("the exports with the plug-ins active and bypassed are the same (RMS of the difference %.6f)",
		levels.difference))
end
io.stdout:write ("ALL PASSED\n")
