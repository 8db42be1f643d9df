-- The values the plug-in's tables say a host should see, read from the processor's own sources: the parameter
-- table (processor/ParamTable.cpp) and the factory programs (processor/FactoryPresets.cpp). Values are the
-- host's normalised 0..1 ones, mapped as processor/ParameterLayout.cpp builds each parameter's range.
-- dofile (this file) returns a function of the project folder that gives { params, programs, index, normalise }.

local function read_file (path)
	local f = assert (io.open (path, "rb"), "cannot read " .. path)
	local text = f:read ("a")
	f:close ()
	return text
end

local function count_choices (choices)
	if choices == "nullptr" then
		return 0
	end
	local n = 1
	for _ in choices:gmatch ("|") do
		n = n + 1
	end
	return n
end

-- One row: { "id", "name", "label", Kind, min, max, default, centre, Format, choices }.
local row_pattern = '{%s*"([^"]+)",%s*"([^"]*)",%s*"[^"]*",%s*(%a+),%s*([-%d.]+)f,%s*([-%d.]+)f,%s*([-%d.]+)f,'
	.. '%s*([-%d.]+)f,%s*%a+,%s*([^}]-)%s*}'

local function read_params (root)
	local params = {}
	for id, name, kind, lo, hi, default, centre, choices in read_file (root .. "/processor/ParamTable.cpp"):gmatch (row_pattern) do
		params[#params + 1] = { id = id, name = name, kind = kind, min = tonumber (lo), max = tonumber (hi),
			default = tonumber (default), centre = tonumber (centre), choices = count_choices (choices) }
	end
	return params
end

-- The host's 0..1 value of a parameter's real value (an index for a choice).
local function normalise (p, v)
	if p.kind == "Bool" then
		return v > 0.5 and 1 or 0
	elseif p.kind == "Choice" then
		return v / (p.choices - 1)
	end
	local proportion = math.min (1, math.max (0, (v - p.min) / (p.max - p.min)))
	if p.kind == "Float" and p.centre > 0 then
		local skew = math.log (0.5) / math.log ((p.centre - p.min) / (p.max - p.min))
		return proportion ^ skew
	end
	return proportion
end

-- Each program: { name, values = { [id] = real value } }, its changes applied over the defaults in order.
local function read_programs (root)
	local text = read_file (root .. "/processor/FactoryPresets.cpp")
	local list = assert (text:match ("return%s*(%b{})"), "no program list in FactoryPresets.cpp")
	local programs = {}
	for name, changes in list:sub (2, -2):gmatch ('{%s*"([^"]+)",%s*(%b{})%s*}') do
		local values = {}
		for id, v in changes:gmatch ('{%s*"([%w_]+)",%s*([-%d.]+)f%s*}') do
			values[#values + 1] = { id = id, value = tonumber (v) }
		end
		programs[#programs + 1] = { name = name, changes = values }
	end
	return programs
end

return function (root)
	local params = read_params (root)
	local programs = read_programs (root)
	assert (#params == 143, "ParamTable.cpp: " .. #params .. " rows read, 143 expected")
	assert (#programs == 10, "FactoryPresets.cpp: " .. #programs .. " programs read, 10 expected")

	local index = {}
	for i, p in ipairs (params) do
		index[p.id] = i
	end
	for _, program in ipairs (programs) do
		-- normalised[i]: the value of parameter i once the program is loaded (1-based, table order)
		program.normalised = {}
		for i, p in ipairs (params) do
			program.normalised[i] = normalise (p, p.default)
		end
		for _, change in ipairs (program.changes) do
			local i = assert (index[change.id], program.name .. ": unknown parameter " .. change.id)
			program.normalised[i] = normalise (params[i], change.value)
		end
	end
	return { params = params, programs = programs, index = index, normalise = normalise }
end
