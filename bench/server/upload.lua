-- wrk: score uploads, one random session token per request, bodies cycled in order (each one a
-- faster run than the one before, so most uploads are a token's new best and are written).
-- TOKENS and BODIES name the files (one a line).
local tokens, bodies = {}, {}
for line in io.lines(os.getenv("TOKENS")) do tokens[#tokens + 1] = line end
for line in io.lines(os.getenv("BODIES")) do bodies[#bodies + 1] = line end
math.randomseed(os.time())
local n = 0

request = function()
  n = n + 1
  local token = tokens[math.random(#tokens)]
  local body = bodies[(n % #bodies) + 1]
  return wrk.format("POST", "/v1/scores", {
    ["Authorization"] = "Bearer " .. token,
    ["Content-Type"] = "application/json",
  }, body)
end

done = function(summary, latency, requests)
  io.write(string.format("non-2xx answers: %d\n", summary.errors.status))
end
