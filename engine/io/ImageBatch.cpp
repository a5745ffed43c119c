#include "engine/io/ImageBatch.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {
namespace {

struct Job {
    std::optional<std::vector<std::uint8_t>> bytes;  // nullopt: not read (already logged)
    std::string failure;
};

}  // namespace

std::vector<Image> loadPngFiles(const std::vector<std::string>& files, bool premultiplyAlpha) {
    std::vector<Image> images(files.size());
    std::vector<Job> jobs(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        jobs[i].bytes = FileUtils::getInstance()->getDataFromFile(files[i]);  // logs a miss

    // Largest files first, so that the longest decode starts at once and the short ones
    // fill in around it.
    std::vector<size_t> order(files.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const size_t sizeA = jobs[a].bytes ? jobs[a].bytes->size() : 0;
        const size_t sizeB = jobs[b].bytes ? jobs[b].bytes->size() : 0;
        return sizeA > sizeB;
    });
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t taken = next++; taken < order.size(); taken = next++) {
            Job& job = jobs[order[taken]];
            if (!job.bytes) continue;
            Image& image = images[order[taken]];
            if (!image.decodePng(job.bytes->data(), job.bytes->size(), premultiplyAlpha,
                                 job.failure)) {
                image = Image();
            }
            job.bytes.reset();  // the compressed bytes are done with
        }
    };

    const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t workers = std::min(files.size(), hardware) - (files.empty() ? 0 : 1);
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (size_t i = 0; i < workers; ++i) {
        // A thread that cannot be had leaves its share to the others and to this thread.
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& thread : threads) thread.join();

    for (size_t i = 0; i < files.size(); ++i) {
        if (!jobs[i].failure.empty())
            QV_LOGE("image", "%s: %s", files[i].c_str(), jobs[i].failure.c_str());
    }
    return images;
}

}  // namespace engine
