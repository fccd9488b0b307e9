// plugin:image|… — images a page builds from RGBA pixels (to paint badges and tray icons), and
// reading an image's size and pixels back.

#include "app/app.h"
#include "commands/args.h"
#include "commands/core_plugins.h"

namespace qv::host::commands {
namespace {

class ImagePlugin final : public Plugin {
public:
    [[nodiscard]] std::string_view name() const override { return "image"; }

    Result<nlohmann::json> invoke(std::string_view command, const nlohmann::json& args, CallContext& call) override {
        // Numbers are looked up and issued in the calling window's table, so an image built by one
        // window is not found under that number from another.
        ResourceTable& resources = call.app.resources(call.window_label);
        if (command == "new") {
            auto rgba = bytes_arg(args, "rgba");
            if (!rgba) return Error{rgba.error()};
            auto width = unsigned_arg(args, "width");
            if (!width) return Error{width.error()};
            auto height = unsigned_arg(args, "height");
            if (!height) return Error{height.error()};
            Image image{*width, *height, std::move(*rgba)};
            // A 2 x 3 image needs exactly 24 bytes, and a zero width or height fails even with no
            // pixels. Checking before add keeps a mismatched buffer out of the table.
            if (!is_well_formed(image)) return Error{"the pixels do not match width x height x 4"};
            return nlohmann::json(resources.add(std::move(image)));
        }
        if (command == "size" || command == "rgba") {
            auto id = rid_arg(args, "rid");
            if (!id) return Error{id.error()};
            // Null covers both an unknown number and one that stands for a tray reference, so the
            // two give the same error.
            const Image* image = resources.get<Image>(*id);
            if (image == nullptr) return Error{"no image with id " + std::to_string(*id)};
            if (command == "size") return nlohmann::json{{"width", image->width}, {"height", image->height}};
            // Goes out as an array of numbers, the same form "new" accepts as its "rgba" argument.
            return nlohmann::json(image->rgba);
        }
        return unsupported_command(name(), command);
    }
};

}  // namespace

std::unique_ptr<Plugin> make_image_plugin() { return std::make_unique<ImagePlugin>(); }

}  // namespace qv::host::commands
